// The generated model text of the model benchmarks: a long car body built from repeated sections.
#pragma once
#include <string>

namespace bench_support {

// A car body of repeated sections: points and numbers, quads, transforms, conditional lamps.
inline std::string GeneratedModel(int sections) {
  std::string t = "/ generated car body\nWidth 2.5\nArrangement VWV\nFLen 7.2 7 6\nColor 200 40 30\nend\n";
  for (int i = 0; i < sections; ++i) {
    const std::string s = std::to_string(i), x = std::to_string(i * 0.25);
    t += "a" + s + " " + x + " 1.25 0.9\n";
    t += "b" + s + " " + x + " -1.25 0.9\n";
    t += "u" + s + " + a" + s + " point 0 0 2.4\n";
    t += "v" + s + " move b" + s + " a" + s + " 0.1 u" + s + " 0.2\n";
    t += ".h" + s + " .+. getz u" + s + " .*. passdoorstate 0.6\n";
  }
  t += "end\n";
  for (int i = 1; i < sections; ++i) {
    const std::string s = std::to_string(i), p = std::to_string(i - 1);
    t += "c 200 40 30\n";
    t += "q a" + p + " a" + s + " u" + s + " u" + p + "\n";
    t += "  b" + p + " b" + s + " v" + s + " v" + p + "\n";
    t += "push\ntranslate point .h" + s + " 0 0\nt a" + s + " u" + s + " v" + s + "\npop\n";
    t += "cont hd 5 .h" + s + "\nc -2\nl a" + s + " b" + s + "\ncont\n";
  }
  return t;
}

}  // namespace bench_support
