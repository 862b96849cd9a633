#pragma once

#include <string>

// Encoded test pictures of a given pixel size. Pixel (x, y) is red x mod 256, green y mod 256,
// blue 77, opaque, so a test can tell which source pixel ended up where.
std::string encodedTestPicture(int width, int height, bool jpeg = false);
