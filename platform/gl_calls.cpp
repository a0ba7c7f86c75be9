/*
 * Holds where model drawing's calls go: the do-nothing TNoGl at first, and again whenever SetGl
 * gets nullptr. It also holds the recorder's storing of each call and its text form for test
 * messages.
 */
#include "platform/gl_calls.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {


TNoGl noGl;
TGlCalls* current = &noGl;

// Indexed by TOp's value, so its order must follow the enum's; a new op needs its name here too.
const char* const kOpNames[] = {"Begin", "End",      "Vertex",    "Color", "Enable",    "Disable", "CullFace",
                                "LineWidth", "Push", "Pop", "Translate", "Scale", "Rotate", "MultMatrix",
                                "Vertex2", "Color4", "Clear", "ClearColor", "DepthFunc", "DepthMask",
                                "BlendFunc", "PointSize", "ShadeModel", "LoadIdentity", "Viewport"};

}  // namespace

TGlCalls& Gl() { return *current; }
void SetGl(TGlCalls* calls) { current = calls ? calls : &noGl; }

bool TGlRecorder::TCall::operator==(const TCall& other) const {
  // Only the first Count arguments are compared, so what lies in the rest of Args does not matter.
  return Op == other.Op && Enum == other.Enum && Count == other.Count &&
         std::equal(Args.begin(), Args.begin() + Count, other.Args.begin());
}

void TGlRecorder::MultMatrixf(const float* m) {
  TCall call{TOp::MultMatrix};
  call.Count = 16;
  std::copy(m, m + 16, call.Args.begin());
  Calls.push_back(call);
}

void TGlRecorder::Add(TOp op, TGlEnum e, std::initializer_list<float> args) {
  TCall call{op, e};
  call.Count = static_cast<uint8_t>(args.size());
  std::copy(args.begin(), args.end(), call.Args.begin());
  Calls.push_back(call);
}

std::string TGlRecorder::Text() const {
  std::ostringstream out;
  for (const TCall& c : Calls) {
    out << kOpNames[static_cast<int>(c.Op)];
    // The enum is printed in hex only when nonzero, so Begin with glPoints (0) shows none.
    if (c.Enum) out << " 0x" << std::hex << c.Enum << std::dec;
    for (int i = 0; i < c.Count; ++i) out << ' ' << c.Args[i];
    out << '\n';
  }
  return out.str();
}

}  // namespace platform
