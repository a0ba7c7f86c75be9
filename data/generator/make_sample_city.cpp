// Writes the sample city's map: make_sample_city OUTPUT.tr
#include <cstdio>

#include "data/generator/sample_city.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.tr\n", argv[0]);
    return 2;
  }
  testing_support::WriteMapFile(argv[1], sample_city::MakeSampleCity(), testing_support::TMapForm::KD4);
  return 0;
}
