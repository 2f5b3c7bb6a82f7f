#pragma once
// The engine's exceptions. They are thrown as pointers; the catcher either reports and
// releases them or lets them handle themselves.

namespace NSkarnel {

class IBaseException {
 public:
  // Writes the exception's text, naming the reporting source and line, to stderr and the log.
  virtual void Report(const char* source, int line) = 0;
  // Frees the exception.
  virtual void Release() = 0;
  // Reports the exception and disposes of it. A Release after Handle is still safe.
  virtual void Handle() = 0;
  // What went wrong, with the places it passed through.
  virtual const char* GetText() const = 0;
  // Notes a place the exception passed on its way to the catcher.
  virtual void AddLocation(const char* source, int line) = 0;

 protected:
  virtual ~IBaseException() = default;
};

class IGenericException : public IBaseException {};

class IExceptionFactory {
 public:
  // A new generic exception for the code, raised at the given source and line.
  virtual IGenericException* CreateGeneric(int code, const char* source, int line) = 0;
  // The same with a text that says what went wrong.
  virtual IGenericException* CreateGenericText(int code, const char* text, const char* source, int line) = 0;

 protected:
  virtual ~IExceptionFactory() = default;
};

}  // namespace NSkarnel
