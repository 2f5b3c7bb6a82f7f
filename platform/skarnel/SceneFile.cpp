/*
 * Turns the XML text of a scene file into a list of top-level scene nodes and an optional
 * environment. Parse checks the size and the XML, then walks the <scene> element with a CReader,
 * which builds nodes, cameras and lights recursively, fills node tracks from <key> children and
 * gets meshes through the mesh library. Every check throws an SFault carrying the byte offset of
 * the element at fault; Parse catches it, turns the offset into a line number and clears whatever
 * it had already read. Load looks for the file directly below kFolder first, then in the folders
 * of the search path.
 */
#include "skarnel/SceneFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <initializer_list>
#include <pugixml.hpp>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "skarnel/CameraNode.h"
#include "skarnel/EffectNodes.h"
#include "skarnel/Files.h"

namespace NSkarnel {
namespace {
// Bound on the size of every number read from a file, whatever the attribute; Number and the
// camera's far plane can narrow it further.
constexpr float kMaxValue = 100000.0f;
// One day in milliseconds, the largest key time 't' accepted.
constexpr uint32_t kMaxKeyTime = 24u * 3600u * 1000u;
// Limit for a mesh path and for a search folder joined with a file name.
constexpr size_t kMaxPathLength = 200;

// A fault in the file at a byte offset; caught by Parse, which turns the offset into a line.
struct SFault {
  ptrdiff_t offset;
  std::string what;
};

// offset_debug is the element's byte offset in the text, which LineOf later turns into a line
// number.
[[noreturn]] void Fault(const pugi::xml_node& at, std::string what) { throw SFault{at.offset_debug(), std::move(what)}; }

void CheckAttributes(const pugi::xml_node& element, std::initializer_list<const char*> allowed) {
  for (const pugi::xml_attribute& a : element.attributes()) {
    // Any attribute outside the list faults, so a misspelt attribute such as 'color' for 'colour'
    // is reported instead of silently ignored.
    bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* n) { return std::strcmp(n, a.name()) == 0; });
    if (!known) Fault(element, std::string("unknown attribute '") + a.name() + "' of <" + element.name() + ">");
  }
}

// least to count numbers (count when least is 0), blank-separated and finite; how many.
int Floats(const pugi::xml_node& element, const char* name, float* out, int count, int least = 0) {
  // A missing attribute reads as "", which yields no numbers and so faults; callers whose
  // attribute is optional check that it is present first.
  const char* text = element.attribute(name).value();
  const char* end = text + std::strlen(text);
  int n = 0;
  const char* p = text;
  while (true) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    if (p == end) break;
    // Checked before the next number is parsed, so "1 2 3 4" against a count of 3 faults on
    // reaching the fourth.
    if (n == count) Fault(element, std::string("too many numbers in '") + name + "'");
    float v = 0.0f;
    // from_chars stops at the first character that is not part of a number; in "1,2,3" the comma
    // then starts the next round and fails to parse there.
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kMaxValue)
      Fault(element, std::string("'") + name + "' is not a list of numbers in range");
    out[n++] = v;
    p = next;
  }
  // With least 0 exactly count numbers are needed; with least set, any count from least to count
  // passes, e.g. colour takes 3 or 4 and scale 1 to 3 (Scale itself then rejects 2).
  if (n > count || n < (least ? least : count))
    Fault(element, std::string("'") + name + "' needs " + std::to_string(count) + " numbers");
  return n;
}

// The fallback applies only to an absent attribute; a present one needs exactly three numbers.
glm::vec3 Vec3(const pugi::xml_node& element, const char* name, glm::vec3 fallback) {
  if (!element.attribute(name)) return fallback;
  float v[3];
  Floats(element, name, v, 3);
  return glm::vec3(v[0], v[1], v[2]);
}

// The range is inclusive at both ends.
float Number(const pugi::xml_node& element, const char* name, float fallback, float low, float high) {
  if (!element.attribute(name)) return fallback;
  float v = 0.0f;
  Floats(element, name, &v, 1);
  if (v < low || v > high) Fault(element, std::string("'") + name + "' out of range");
  return v;
}

// One number scales evenly: "2" gives (2, 2, 2).
glm::vec3 Scale(const pugi::xml_node& element) {
  if (!element.attribute("scale")) return glm::vec3(1.0f);
  float v[3];
  int n = Floats(element, "scale", v, 3, 1);
  if (n == 1) return glm::vec3(v[0]);
  if (n != 3) Fault(element, "'scale' needs 1 or 3 numbers");
  return glm::vec3(v[0], v[1], v[2]);
}

std::string Name(const pugi::xml_node& element) {
  // A missing name reads as "" and is accepted as an empty name.
  std::string name = element.attribute("name").value();
  if (name.size() > CSceneFile::kMaxNameLength) Fault(element, "name too long");
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) Fault(element, "control character in a name");
  return name;
}

bool SafeDataPath(const std::string& path) {
  // Rejects an empty or overlong path, a leading slash or backslash, any "..", any ':' and control
  // characters, so the path cannot climb out of or start outside the data folder.
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || path.front() == '\\') return false;
  if (path.find("..") != std::string::npos || path.find(':') != std::string::npos) return false;
  return std::all_of(path.begin(), path.end(), [](unsigned char c) { return c >= 0x20 && c != 0x7F; });
}

size_t LineOf(const std::string& text, ptrdiff_t offset) {
  const size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// Builds the nodes of one Parse; m_count counts every node, camera and light across the whole file
// against kMaxNodes.
class CReader {
 public:
  CReader(CMeshLibrary& meshes, const SSceneContext* context) : m_meshes(meshes), m_context(context) {}

  std::shared_ptr<CSceneNode> Node(const pugi::xml_node& element, int depth) {
    // Top-level elements come in at depth 1, so up to kMaxDepth levels are allowed; the count is
    // raised before the light branch, so lights count too.
    if (depth > CSceneFile::kMaxDepth) Fault(element, "nodes nested too deep");
    if (++m_count > CSceneFile::kMaxNodes) Fault(element, "too many nodes");
    const bool camera = std::strcmp(element.name(), "camera") == 0;
    if (std::strcmp(element.name(), "light") == 0) return Light(element);
    std::shared_ptr<CSceneNode> node;
    const glm::vec3 pos = Vec3(element, "pos", glm::vec3(0.0f));
    if (camera) {
      CheckAttributes(element, {"name", "pos", "rot", "target", "fov", "near", "far", "play"});
      const float nearPlane = Number(element, "near", 0.1f, 0.001f, 1000.0f);
      // The far plane must lie at least 1% beyond the near one, e.g. near 0.1 needs far of at
      // least 0.101.
      const float farPlane = Number(element, "far", 100.0f, nearPlane * 1.01f, kMaxValue);
      node = std::make_shared<CCameraNode>(Name(element), m_context, Number(element, "fov", 45.0f, 1.0f, 170.0f),
                                           nearPlane, farPlane);
      if (element.attribute("target")) {
        if (element.attribute("rot")) Fault(element, "a camera has a target or a rotation, not both");
        const glm::vec3 dir = Vec3(element, "target", pos) - pos;
        const float len = glm::length(dir);
        // A zero-length or nearly vertical direction would leave lookAt with its up axis (0, 1, 0)
        // degenerate; the 0.999 factor bounds how much of the length y may take.
        if (len < 1e-4f || std::fabs(dir.y) > 0.999f * len) Fault(element, "the camera's target lies on it or straight above or below");
        // lookAt gives the view matrix; its inverse is the camera's transform in its parent's
        // space.
        node->SetTransform(glm::inverse(glm::lookAt(pos, pos + dir, glm::vec3(0, 1, 0))));
      } else {
        node->SetTransform(ComposeTransform(pos, EulerDegrees(Vec3(element, "rot", glm::vec3(0.0f))), glm::vec3(1.0f)));
      }
    } else {
      CheckAttributes(element, {"name", "mesh", "pos", "rot", "scale", "colour", "play"});
      node = std::make_shared<CSceneNode>(Name(element), m_context);
      node->SetTransform(ComposeTransform(pos, EulerDegrees(Vec3(element, "rot", glm::vec3(0.0f))), Scale(element)));
      if (element.attribute("mesh")) node->SetMesh(Mesh(element));
      if (element.attribute("colour")) {
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Three numbers leave alpha at 1; each component must lie from 0 to 4.
        Floats(element, "colour", c, 4, 3);
        for (float v : c)
          if (v < 0.0f || v > 4.0f) Fault(element, "'colour' out of range");
        node->SetColour(glm::vec4(c[0], c[1], c[2], c[3]));
      }
    }
    // Children are read in document order; text and comment nodes are skipped.
    for (const pugi::xml_node& child : element.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "key") == 0) {
        // Keys go into this node's own track in the order written.
        Key(child, node->Track());
      } else if (std::strcmp(child.name(), "node") == 0 || std::strcmp(child.name(), "camera") == 0 ||
                 std::strcmp(child.name(), "light") == 0) {
        node->AddChild(Node(child, depth + 1));
      } else {
        Fault(child, std::string("unknown element <") + child.name() + "> in <" + element.name() + ">");
      }
    }
    // Handled after the children so every key of the node is already in its track.
    if (const pugi::xml_attribute play = element.attribute("play")) {
      const std::string how = play.value();
      if (how != "loop" && how != "once") Fault(element, "'play' is loop or once");
      if (node->Track().Empty()) Fault(element, "'play' on a node without keys");
      node->SetLoop(how == "loop");
      // Starts the path at the engine's present time.
      node->Play(1);
    }
    return node;
  }

  // A directional light: a node without children whose light travels along `dir`.
  std::shared_ptr<CSceneNode> Light(const pugi::xml_node& element) {
    CheckAttributes(element, {"name", "pos", "dir"});
    // Without 'dir' the light shines straight down.
    const glm::vec3 dir = Vec3(element, "dir", glm::vec3(0.0f, -1.0f, 0.0f));
    if (glm::length(dir) < 1e-4f) Fault(element, "'dir' needs a direction");
    for (const pugi::xml_node& child : element.children())
      if (child.type() == pugi::node_element) Fault(child, "a <light> has no children");
    auto node = std::make_shared<CLightNode>(Name(element), m_context, dir);
    // A light takes only a place: identity rotation (quaternion w = 1) and unit scale.
    node->SetTransform(ComposeTransform(Vec3(element, "pos", glm::vec3(0.0f)), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f)));
    return node;
  }

  // Attributes left out keep SEnvironment's defaults; only the sun direction is normalised.
  SEnvironment Environment(const pugi::xml_node& element) {
    CheckAttributes(element, {"sun", "sunColour", "ambient", "fogColour", "fog"});
    SEnvironment e;
    e.sunDirection = Vec3(element, "sun", e.sunDirection);
    if (glm::length(e.sunDirection) < 1e-4f) Fault(element, "'sun' needs a direction");
    e.sunDirection = glm::normalize(e.sunDirection);
    e.sunColour = Vec3(element, "sunColour", e.sunColour);
    e.ambient = Vec3(element, "ambient", e.ambient);
    e.fogColour = Vec3(element, "fogColour", e.fogColour);
    if (element.attribute("fog")) {
      float f[2];
      Floats(element, "fog", f, 2);
      // E.g. "10 50" passes, while "50 10" or two equal values fault.
      if (f[0] < 0.0f || f[1] <= f[0]) Fault(element, "'fog' needs a start and a larger end");
      e.fogStart = f[0];
      e.fogEnd = f[1];
    }
    return e;
  }

 private:
  const CMesh* Mesh(const pugi::xml_node& element) {
    const std::string path = element.attribute("mesh").value();
    if (!SafeDataPath(path)) Fault(element, "'mesh' is not a file name of the data");
    std::string reason;
    // Meshes are looked up below kFolder, and the library's reason goes into the message.
    const CMesh* mesh = m_meshes.Get(CSceneFile::kFolder + path, &reason);
    if (!mesh) Fault(element, "mesh '" + path + "': " + reason);
    return mesh;
  }

  void Key(const pugi::xml_node& element, CKeyTrack& track) {
    CheckAttributes(element, {"t", "pos", "rot", "scale"});
    // Checked before Add, so a track holds at most kMaxKeys keys.
    if (track.Size() >= CSceneFile::kMaxKeys) Fault(element, "too many keys");
    if (!element.attribute("t")) Fault(element, "a key needs its time 't'");
    SKey key;
    // The time is truncated to whole milliseconds: "250.7" gives 250.
    key.time = static_cast<uint32_t>(Number(element, "t", 0.0f, 0.0f, static_cast<float>(kMaxKeyTime)));
    key.position = Vec3(element, "pos", glm::vec3(0.0f));
    key.rotation = EulerDegrees(Vec3(element, "rot", glm::vec3(0.0f)));
    key.scale = Scale(element);
    // Add refuses a key whose time does not come after the previous one.
    if (!track.Add(key)) Fault(element, "key times must rise");
  }

  CMeshLibrary& m_meshes;
  const SSceneContext* m_context;
  size_t m_count = 0;
};
}  // namespace

bool CSceneFile::Load(const std::string& file, std::string* error) {
  std::string text;
  if (ReadDataFile(kFolder + file, text)) return Parse(kFolder + file, text, error);
  // Then in the folders of the search path, each once.
  std::string tried;
  // tried holds only the previous folder, so a folder repeated in neighbouring slots is read once;
  // empty slots are skipped.
  for (int slot = 0; slot < kSearchPathSlots; ++slot) {
    const std::string folder = SearchPath(slot);
    if (folder.empty() || folder == tried) continue;
    tried = folder;
    // The joined folder and file must pass the same path check as a mesh before anything is read.
    if (SafeDataPath(folder + file) && ReadDataFile(kFolder + folder + file, text))
      return Parse(kFolder + folder + file, text, error);
  }
  if (error) *error = kFolder + file + ": file not found";
  return false;
}

bool CSceneFile::Parse(const std::string& file, const std::string& text, std::string* error) {
  // Cleared first so nodes of an earlier call never mix with this file's.
  m_nodes.clear();
  m_environment.reset();
  // Clears again on failure, so nothing read before the fault is kept.
  auto fail = [&](ptrdiff_t offset, const std::string& what) {
    if (error) *error = NKestrand::FormatString("%s:%zu: %s", file.c_str(), LineOf(text, offset), what.c_str());
    m_nodes.clear();
    m_environment.reset();
    return false;
  };
  if (text.size() > kMaxFileSize) return fail(0, "file too large");
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  // pugixml reports its own offset and description for malformed XML.
  if (!parsed) return fail(parsed.offset, parsed.description());
  const pugi::xml_node scene = doc.document_element();
  if (std::strcmp(scene.name(), "scene") != 0) return fail(scene.offset_debug(), "the file is no <scene>");
  try {
    CheckAttributes(scene, {"version"});
    // The version is optional, and only "1" is accepted.
    if (scene.attribute("version") && std::strcmp(scene.attribute("version").value(), "1") != 0)
      Fault(scene, "unknown version");
    CReader reader(m_meshes, m_context);
    for (const pugi::xml_node& child : scene.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "environment") == 0) {
        // A file has at most one <environment>.
        if (m_environment) Fault(child, "a second <environment>");
        m_environment = reader.Environment(child);
      } else if (std::strcmp(child.name(), "node") == 0 || std::strcmp(child.name(), "camera") == 0 ||
                 std::strcmp(child.name(), "light") == 0) {
        m_nodes.push_back(reader.Node(child, 1));
      } else {
        Fault(child, std::string("unknown element <") + child.name() + ">");
      }
    }
  } catch (const SFault& f) {
    // Any check's fault ends the read here with its line number.
    return fail(f.offset, f.what);
  }
  return true;
}

}  // namespace NSkarnel
