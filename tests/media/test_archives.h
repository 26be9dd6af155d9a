// Helpers for the media tests: reading fixture files and building small RAR
// archives by hand (stored members, arbitrary extra blocks) to reach cases no
// real archiver writes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

// KETRA_TEST_DATA must be defined by the build as the fixture folder.
inline std::string TestData(const std::string& relative) {
  return std::string(KETRA_TEST_DATA) + "/" + relative;
}

inline std::vector<uint8_t> ReadTestFile(const std::string& relative) {
  std::vector<uint8_t> data;
  ReadWholeFile(TestData(relative), data);
  return data;
}

// The defaults make a stored member (method 0x30) needing version 2.0 to unpack. Flag 0x8000 marks
// that a data-size field follows the header.
struct HandMember {
  std::string name;
  std::string data;
  uint16_t flags = 0x8000;
  uint8_t unpackVersion = 20;
  uint8_t method = 0x30;
};

class HandArchive {
 public:
  // The constructor writes the marker block, then a 13-byte main header: CRC, type 0x73, flags,
  // size 13 and six zero bytes.
  explicit HandArchive(uint16_t mainFlags = 0) {
    bytes_ = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    std::vector<uint8_t> main = {0, 0, 0x73};
    Put16(main, mainFlags);
    Put16(main, 13);
    main.insert(main.end(), 6, 0);
    Seal(main);
  }

  HandArchive& Add(const HandMember& m) {
    // The header is 32 bytes plus the name. Packed and unpacked sizes are equal because the data
    // is stored, followed by the data's CRC32 and fixed time and attribute words.
    std::vector<uint8_t> h = {0, 0, 0x74};
    Put16(h, m.flags);
    Put16(h, uint16_t(32 + m.name.size()));
    Put32(h, uint32_t(m.data.size()));
    Put32(h, uint32_t(m.data.size()));
    h.push_back(3);  // Unix
    Put32(h, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size()))));
    Put32(h, 0x5A8E3100);
    h.push_back(m.unpackVersion);
    h.push_back(m.method);
    Put16(h, uint16_t(m.name.size()));
    Put32(h, 0x81A4);
    h.insert(h.end(), m.name.begin(), m.name.end());
    Seal(h);
    // Member data follows its sealed header directly, so blocks appear in the order Add and
    // AddBlock are called.
    bytes_.insert(bytes_.end(), m.data.begin(), m.data.end());
    return *this;
  }

  // A non-file block (sub-block, comment, recovery record...) with a data area.
  HandArchive& AddBlock(uint8_t type, const std::string& data) {
    // The 11 bytes are the 7-byte base header plus the 4-byte data size announced by flag 0x8000.
    std::vector<uint8_t> h = {0, 0, type};
    Put16(h, 0x8000);
    Put16(h, 11);
    Put32(h, uint32_t(data.size()));
    Seal(h);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  static void Put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
  static void Put32(std::vector<uint8_t>& v, uint32_t x) { Put16(v, uint16_t(x)); Put16(v, uint16_t(x >> 16)); }
  // Sealing takes the CRC32 of everything after the two CRC bytes and stores only its low 16 bits.
  // The header must be complete before sealing, since sealing appends it to bytes_ at once.
  void Seal(std::vector<uint8_t>& header) {
    uint32_t crc = uint32_t(crc32(0, header.data() + 2, uInt(header.size() - 2)));
    header[0] = uint8_t(crc);
    header[1] = uint8_t(crc >> 8);
    bytes_.insert(bytes_.end(), header.begin(), header.end());
  }
  std::vector<uint8_t> bytes_;
};
