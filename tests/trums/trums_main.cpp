/*
 * Runs every registered test between starting the model library and shutting it down, returning
 * the test result.
 */
#include <gtest/gtest.h>

#include "models/compiler.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ModelsStartUp();
  const int result = RUN_ALL_TESTS();
  ModelsShutDown();
  return result;
}
