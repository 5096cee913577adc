#pragma once

// "brivel.log" as the tests read it. The log ends its lines in CR LF; tests
// that compare its text or its lines see each CR LF as one LF, so a stray CR
// or a bare LF still shows as a difference.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brivel::test {

// The bytes of the log as they are on disk; "" when there is none.
inline std::string logBytes(const std::filesystem::path& path = "brivel.log") {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The log with each CR LF turned into LF.
inline std::string logText(const std::filesystem::path& path = "brivel.log") {
  const std::string bytes = logBytes(path);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

// The lines of the log without their CR LF.
inline std::vector<std::string> logLines(const std::filesystem::path& path = "brivel.log") {
  const std::string text = logText(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start)) {
    lines.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace brivel::test
