// Reads the record that the kernel's dm-log-writes target keeps of every write and flush that
// reached a disk, and replays it onto a copy of the disk as it was before, so that every state
// which a power cut could have left can be mounted and checked. Built for the emulated machine's
// Linux by scripts/crash-tests.
//
//   replay_log states LOG [all] the states worth checking, one a line:
//                               NAME CURSOR_END END SKIP MARK (see PrintStates); with "all" also
//                               each first part of the writes after a flush point
//   replay_log apply LOG DISK FROM TO [SKIP]
//                               writes the log's entries FROM to TO-1 onto DISK, leaving out
//                               entry SKIP; entries are numbered from 0 in the log's order
//
// The log's format is the kernel's (drivers/md/dm-log-writes.c): a super block in the first sector,
// then each entry in a sector of its own (a mark's name inline after it), followed by the written
// data unless the entry is a discard. Sectors, counts and offsets are in the log's sector size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMagic = 0x6a736677736872ULL;
constexpr std::uint64_t kFlush = 1 << 0;
constexpr std::uint64_t kFua = 1 << 1;
constexpr std::uint64_t kDiscard = 1 << 2;
constexpr std::uint64_t kMark = 1 << 3;

struct Super {
  std::uint64_t magic;
  std::uint64_t version;
  std::uint64_t entries;
  std::uint32_t sectorSize;
} __attribute__((packed));

struct EntryHeader {
  std::uint64_t sector;
  std::uint64_t sectors;
  std::uint64_t flags;
  std::uint64_t dataLength;
} __attribute__((packed));

struct Entry {
  EntryHeader header;
  std::uint64_t dataOffset;  // in the log, in bytes
  std::string mark;
  bool HasData() const { return header.sectors > 0 && (header.flags & kDiscard) == 0; }
};

class File {
 public:
  File(const char* path, int flags) : fd_(open(path, flags)) {
    if (fd_ < 0) throw std::runtime_error(std::string("cannot open ") + path);
  }
  ~File() { close(fd_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void ReadAt(void* buffer, std::size_t length, std::uint64_t offset) const {
    if (pread(fd_, buffer, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
      throw std::runtime_error("the log ends inside an entry");
    }
  }
  void WriteAt(const void* buffer, std::size_t length, std::uint64_t offset) const {
    if (pwrite(fd_, buffer, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
      throw std::runtime_error("cannot write the disk");
    }
  }
  void Sync() const { fsync(fd_); }

 private:
  int fd_;
};

struct Log {
  std::uint32_t sectorSize = 512;
  std::vector<Entry> entries;
};

Log ReadLog(const File& file) {
  Super super{};
  file.ReadAt(&super, sizeof super, 0);
  if (super.magic != kMagic) throw std::runtime_error("not a dm-log-writes log");
  Log log;
  log.sectorSize = super.sectorSize;
  std::vector<char> sector(log.sectorSize);
  std::uint64_t offset = log.sectorSize;
  for (std::uint64_t i = 0; i < super.entries; ++i) {
    file.ReadAt(sector.data(), sector.size(), offset);
    Entry entry;
    std::memcpy(&entry.header, sector.data(), sizeof entry.header);
    if ((entry.header.flags & kMark) != 0) {
      const std::size_t length = std::min<std::size_t>(entry.header.dataLength, sector.size() - sizeof entry.header);
      entry.mark.assign(sector.data() + sizeof entry.header, length);
    }
    offset += log.sectorSize;
    entry.dataOffset = offset;
    if (entry.HasData()) offset += entry.header.sectors * log.sectorSize;
    log.entries.push_back(entry);
  }
  return log;
}

// The states that a power cut could leave, in the log's order, one a line:
//   NAME CURSOR_END END SKIP MARK
// The state is the disk before the log with entries 0 to END-1 written, except entry SKIP (-1 for
// none); its entries 0 to CURSOR_END-1 are the ones that a flush already made durable, which a
// caller may write once onto a copy it keeps and moves on (CURSOR_END never goes down). MARK is the
// last mark among the entries written ("-" for none).
// States: each flush point (everything up to and with the flush); after each flush point, the
// writes that follow until the next flush, whose data the disk may still lose: all of them but
// one (a write with forced unit access is on the disk once it completed, and is never the one
// left out), and with firstParts each first part of them in the order they completed; and the
// whole log, "end".
void PrintStates(const Log& log, bool firstParts) {
  const auto count = static_cast<long>(log.entries.size());
  std::vector<std::string> markBefore(count + 1, "-");
  for (long i = 0; i < count; ++i) {
    markBefore[i + 1] = log.entries[i].mark.empty() ? markBefore[i] : log.entries[i].mark;
  }
  auto print = [&](const std::string& name, long cursorEnd, long end, long skip) {
    std::printf("%s %ld %ld %ld %s\n", name.c_str(), cursorEnd, end, skip, markBefore[end].c_str());
  };
  long flushEnd = 0;  // entries before it are durable
  print("before", 0, 0, -1);
  for (long i = 0; i <= count; ++i) {
    const bool atFlush = i == count || (log.entries[i].header.flags & kFlush) != 0;
    if (!atFlush) continue;
    // The writes flushEnd .. i-1 completed after the last flush and before this one.
    const std::string after = flushEnd == 0 ? "start" : "flush" + std::to_string(flushEnd - 1);
    for (long end = flushEnd + 1; firstParts && end < i; ++end) {
      print(after + "+first" + std::to_string(end - flushEnd), flushEnd, end, -1);
    }
    for (long lost = flushEnd; lost < i; ++lost) {
      const Entry& entry = log.entries[lost];
      if (!entry.HasData() || (entry.header.flags & kFua) != 0) continue;
      print(after + "-lost" + std::to_string(lost), flushEnd, i, lost);
    }
    if (i == count) break;
    flushEnd = i + 1;
    print("flush" + std::to_string(i), flushEnd, flushEnd, -1);
  }
  print("end", flushEnd, count, -1);
}

void Apply(const Log& log, const File& logFile, const File& disk, long from, long to, long skip) {
  std::vector<char> data;
  for (long i = from; i < to; ++i) {
    const Entry& entry = log.entries[i];
    if (i == skip) continue;
    const std::uint64_t length = entry.header.sectors * log.sectorSize;
    const std::uint64_t target = entry.header.sector * log.sectorSize;
    if ((entry.header.flags & kDiscard) != 0) {
      data.assign(length, 0);
    } else if (entry.HasData()) {
      data.resize(length);
      logFile.ReadAt(data.data(), length, entry.dataOffset);
    } else {
      continue;
    }
    disk.WriteAt(data.data(), length, target);
  }
  disk.Sync();
}

int Usage() {
  std::fprintf(stderr, "usage: replay_log states LOG [all] | replay_log apply LOG DISK FROM TO [SKIP]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "all") == 0)) && std::strcmp(argv[1], "states") == 0) {
      const File logFile(argv[2], O_RDONLY);
      PrintStates(ReadLog(logFile), argc == 4);
      return 0;
    }
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "apply") == 0) {
      const File logFile(argv[2], O_RDONLY);
      const File disk(argv[3], O_WRONLY);
      const Log log = ReadLog(logFile);
      const long count = static_cast<long>(log.entries.size());
      const long from = std::atol(argv[4]);
      const long to = std::atol(argv[5]);
      if (from < 0 || to > count || from > to) throw std::runtime_error("entries out of the log's range");
      Apply(log, logFile, disk, from, to, argc == 7 ? std::atol(argv[6]) : -1);
      return 0;
    }
    return Usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "replay_log: %s\n", error.what());
    return 1;
  }
}
