#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/sha256_win.h"

namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) hex += {kHex[byte >> 4], kHex[byte & 0xF]};
  return hex;
}

// The known answers of FIPS 180-2, through the system's CryptoAPI: the empty message, one block,
// two blocks, and a million bytes added in pieces of the copy's 64 KiB chunks and a ragged rest.
TEST(Sha256, GivesTheKnownAnswers) {
  struct Row {
    const char* label;
    std::string message;
    std::size_t piece;  // added in pieces of this many bytes
    const char* digest;
  };
  const Row rows[] = {
      {"empty", "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'), 64 * 1024,
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    platform::Sha256 digest;
    for (std::size_t at = 0; at < row.message.size(); at += row.piece) {
      digest.Add(row.message.data() + at, std::min(row.piece, row.message.size() - at));
    }
    EXPECT_EQ(Hex(digest.Finish()), row.digest);
  }
}

}  // namespace
