#pragma once
// Writes small Windows bitmaps for test fixtures.
#include <filesystem>
#include <functional>

#include "platform/vcl/Types.h"

namespace test {
// A 24-bit BMP of width x height whose pixel (x, y) is color(x, y).
void WriteBmp(const std::filesystem::path& path, int width, int height, const std::function<TColor(int, int)>& color);
// An 8-bit run-length encoded BMP that claims width x height pixels and
// holds no runs, only the end-of-bitmap mark: a file of 64 bytes, whatever
// it claims.
void WriteEmptyRleBmp(const std::filesystem::path& path, int width, int height);
// A single-colour BMP.
void WriteSolidBmp(const std::filesystem::path& path, int width, int height, TColor color);
}  // namespace test
