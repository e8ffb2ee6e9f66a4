// A binary linked without resources: every lookup fails cleanly instead of reading anything.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/ResourceExtent.h"

namespace {

TEST(NoResources, LookupsReportThatThereIsNoResourceData) {
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(129), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // Cleared again so that the check below cannot pass on the code left by FindResourceW.
  SetLastError(0);
  EXPECT_EQ(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, 32, 32, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  const std::uint8_t* begin = nullptr;
  std::size_t size = 0;
  // An ordinary stack array: its address lies in no resource data, so resourceExtent has to answer
  // false.
  const std::uint8_t somewhere[4] = {};
  EXPECT_FALSE(plat::window::resourceExtent(somewhere, &begin, &size));
}

}  // namespace
