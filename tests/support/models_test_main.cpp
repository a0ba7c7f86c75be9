// The main of every test program that compiles models: the language's tables exist for the whole run.
#include <gtest/gtest.h>

#include "models/compiler.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ModelsStartUp();
  const int result = RUN_ALL_TESTS();
  ModelsShutDown();
  return result;
}
