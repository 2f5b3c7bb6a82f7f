#pragma once
// The signal library under the names the interface code was written with: a class whose
// member functions serve as slots derives from SigC::Object (virtually), so that its
// connections go when it does.

#include <sigc++/sigc++.h>

namespace SigC {
using Object = sigc::trackable;
using Connection = sigc::connection;
}  // namespace SigC
