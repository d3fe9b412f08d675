/*
 * Checks that every embedded file matches its copy on disk byte for byte and ends in one zero
 * byte, and that lookups by name succeed only for an exact stored path.
 */
#include "platform/embed/embedded_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace gf {
namespace {

// Opens the source in binary mode so no bytes are translated. It widens each char to std::byte so
// the result compares directly with the span that embed::find returns.
std::vector<std::byte> read_source_file(const std::string& name) {
    std::ifstream file(std::string(TEST_EMBED_DIR) + "/" + name, std::ios::binary);
    std::vector<char> chars{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes;
    for (char c : chars)
        bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

class EmbedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EmbedTest, HoldsTheFileByteForByte) {
    auto found = embed::find(GetParam());
    ASSERT_TRUE(found) << GetParam();
    auto expected = read_source_file(GetParam());
    // empty.bin takes the zero-length path. The read one past the end then lands exactly on the
    // zero byte.
    EXPECT_EQ(std::vector<std::byte>(found->begin(), found->end()), expected);
    // One zero byte follows every file, so embedded text can go to C interfaces as it is.
    EXPECT_EQ(*(found->data() + found->size()), std::byte{0});
}

INSTANTIATE_TEST_SUITE_P(Files, EmbedTest,
                         ::testing::Values("greeting.txt", "empty.bin", "bytes.bin", "nested/inner.txt"));

TEST(EmbedLookupTest, TextViewAndUnknownNames) {
    EXPECT_EQ(embed::find_text("greeting.txt"), "first line\nsecond line\n");
    EXPECT_FALSE(embed::find("missing.txt"));
    // A name without its extension is a different key and finds nothing, as does the empty name.
    EXPECT_FALSE(embed::find("greeting"));
    EXPECT_FALSE(embed::find(""));
    // A directory holding an embedded file is not itself an entry.
    EXPECT_FALSE(embed::find_text("nested"));
}

}  // namespace
}  // namespace gf
