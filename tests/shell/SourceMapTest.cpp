// The map of the sources (src/README.md) names every file under src/, as `folder/file`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MeshFixtures.h"

TEST(SourceMap, NamesEveryFileUnderSrc)
{
  namespace fs = std::filesystem;
  const fs::path src = fs::path(MOX_SOURCE_DIR) / "src";
  const std::string map = ReadWhole((src / "README.md").string());
  ASSERT_FALSE(map.empty());
  int nbFiles = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file())
      continue;
    ++nbFiles;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    EXPECT_NE(map.find("`" + relative + "`"), std::string::npos) << relative << " is missing from src/README.md";
  }
  EXPECT_GT(nbFiles, 1);
}
