/*
 * Encodes a list of 320 x 200 pictures as one looping animation. write_anm turns each picture into
 * a record by comparing it with the one before, paginate packs the records in order into 64 KB
 * pages, and the header, page table and pages then go into one byte vector. The comparison is made
 * by encode_anm_delta, which chooses between skipping, filling and copying, while StreamWriter
 * knows only how each code is spelled. Numbers are stored low byte first.
 */
#include "anm_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace sampledata {

namespace {

constexpr int32_t PALETTE_OFFSET = 256;
// The four-byte palette entries end here (256 + 4 * 256 = 1280), and 256 table entries of 6 bytes
// end at PAGES_OFFSET (1280 + 1536 = 2816), so these offsets change together.
constexpr int32_t PAGE_TABLE_OFFSET = 1280;
constexpr int32_t PAGES_OFFSET = 2816;
constexpr int32_t PAGE_BYTES = 65536;
constexpr int32_t PAGE_HEADER_BYTES = 8;
constexpr int32_t MAX_PAGES = 256;
// A run this long or longer is written as a run rather than copied.
constexpr int32_t MIN_RUN = 4;
constexpr int32_t MAX_SHORT = 127;
// Long codes are the byte 128 and a 16-bit word whose top bits tell the kind: 0x8000 copies,
// 0xC000 runs, a clear top bit skips and zero ends. That leaves 14 bits of length for copies and
// runs, and 15 for skips.
constexpr int32_t MAX_LONG = 16383;
constexpr int32_t MAX_SKIP = 32767;

void put_u16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  put_u16(out, at, v & 0xFFFF);
  put_u16(out, at + 2, v >> 16);
}

void append_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends codes to a vector it borrows, which must outlive it. Skips, runs and copies over their
// limit are split into several codes, and a length of zero writes nothing: a copy count of 0 would
// read as the start of a run.
class StreamWriter {
 public:
  explicit StreamWriter(std::vector<uint8_t>& out) : out_(out) {}

  void skip(int32_t n) {
    while (n > 0) {
      const int32_t step = std::min(n, MAX_SKIP);
      if (step <= 127) {
        out_.push_back(static_cast<uint8_t>(128 + step));
      } else {
        out_.push_back(128);
        append_u16(out_, static_cast<uint32_t>(step));
      }
      n -= step;
    }
  }

  // A run of 200 is 0, 200, value; a run of 300 is 128, 0x2C, 0xC1, value, since 0xC000 + 300 is
  // 0xC12C.
  void run(int32_t n, uint8_t value) {
    while (n > 0) {
      const int32_t step = std::min(n, MAX_LONG);
      if (step <= 255) {
        out_.insert(out_.end(), {0, static_cast<uint8_t>(step), value});
      } else {
        out_.push_back(128);
        append_u16(out_, static_cast<uint32_t>(0xC000 + step));
        out_.push_back(value);
      }
      n -= step;
    }
  }

  void copy(const uint8_t* bytes, int32_t n) {
    while (n > 0) {
      const int32_t step = std::min(n, MAX_LONG);
      if (step <= MAX_SHORT) {
        out_.push_back(static_cast<uint8_t>(step));
      } else {
        out_.push_back(128);
        append_u16(out_, static_cast<uint32_t>(0x8000 + step));
      }
      out_.insert(out_.end(), bytes, bytes + step);
      bytes += step;
      n -= step;
    }
  }

  void end() { out_.insert(out_.end(), {128, 0, 0}); }

 private:
  std::vector<uint8_t>& out_;
};

int32_t same_run(const AnmPicture& to, int32_t at) {
  int32_t n = 1;
  while (at + n < ANM_IMAGE_BYTES && to[at + n] == to[at]) ++n;
  return n;
}

// Records as (size table, bytes) pages; each page's bytes begin with nothing
// but records.
struct Page {
  uint16_t first = 0;
  std::vector<uint16_t> sizes;
  std::vector<uint8_t> bytes;
};

// The size limit is the same sum that paginate uses, so a record returned from here fits a page of
// its own.
std::vector<uint8_t> record_of(const AnmPicture* from, const AnmPicture& to) {
  std::vector<uint8_t> record = {0x42, 0, 0, 0};
  const std::vector<uint8_t> stream = encode_anm_delta(from, to);
  record.insert(record.end(), stream.begin(), stream.end());
  // The size table holds 16 bits and a page 64 KB: a picture too busy to fit
  // is a fault of the drawing, not something to write.
  if (record.size() + 2 + PAGE_HEADER_BYTES > PAGE_BYTES) {
    std::fprintf(stderr, "write_anm: a record of %zu bytes does not fit a page\n", record.size());
    std::exit(1);
  }
  return record;
}

std::vector<Page> paginate(const std::vector<std::vector<uint8_t>>& records, int32_t per_page) {
  std::vector<Page> pages;
  for (size_t r = 0; r < records.size(); ++r) {
    const size_t need = records[r].size() + 2;
    if (pages.empty() || static_cast<int32_t>(pages.back().sizes.size()) >= per_page ||
        PAGE_HEADER_BYTES + pages.back().sizes.size() * 2 + pages.back().bytes.size() + need > PAGE_BYTES) {
      pages.push_back({static_cast<uint16_t>(r), {}, {}});
    }
    pages.back().sizes.push_back(static_cast<uint16_t>(records[r].size()));
    pages.back().bytes.insert(pages.back().bytes.end(), records[r].begin(), records[r].end());
  }
  return pages;
}

void write_header(std::vector<uint8_t>& out, const AnmMovie& movie, size_t pages, size_t records) {
  // Zeroed up to the first page, so fields not set below, and the fourth byte of each palette
  // entry, stay 0.
  out.assign(PAGES_OFFSET, 0);
  out[0] = 'L', out[1] = 'P', out[2] = 'F', out[3] = ' ';
  put_u16(out, 4, MAX_PAGES);
  put_u16(out, 6, static_cast<uint32_t>(pages));
  put_u32(out, 8, static_cast<uint32_t>(records));
  put_u16(out, 12, 256);                // most records a page may hold
  put_u16(out, 14, PAGE_TABLE_OFFSET);  // where the page table starts
  out[16] = 'A', out[17] = 'N', out[18] = 'I', out[19] = 'M';
  put_u16(out, 20, ANM_WIDTH);
  put_u16(out, 22, ANM_HEIGHT);
  out[26] = 1;  // the last record leads back to the first picture
  out[27] = 1;
  out[29] = 1;  // run-length coded
  out[31] = 1;  // 320 x 200, 256 colours
  // Leaves out the record that leads back: three pictures make four records and a 3 here.
  put_u32(out, 64, static_cast<uint32_t>(records - 1));
  put_u16(out, 68, movie.frames_per_second);
  for (int32_t i = 0; i < 256; ++i) {
    // Blue comes first in the file, red first in the movie.
    out[PALETTE_OFFSET + 4 * i] = movie.palette[3 * i + 2];
    out[PALETTE_OFFSET + 4 * i + 1] = movie.palette[3 * i + 1];
    out[PALETTE_OFFSET + 4 * i + 2] = movie.palette[3 * i];
  }
}

}  // namespace

std::vector<uint8_t> encode_anm_delta(const AnmPicture* from, const AnmPicture& to) {
  std::vector<uint8_t> out;
  StreamWriter w(out);
  int32_t at = 0;
  int32_t literal = -1;  // start of the bytes waiting to be copied
  // Waiting bytes must go out before a skip or a run, because codes carry no position: each one
  // continues where the last ended.
  auto flush = [&](int32_t upto) {
    if (literal >= 0) w.copy(to.data() + literal, upto - literal);
    literal = -1;
  };
  while (at < ANM_IMAGE_BYTES) {
    if (from) {
      int32_t same = 0;
      while (at + same < ANM_IMAGE_BYTES && (*from)[at + same] == to[at + same]) ++same;
      // A short unchanged stretch inside changes is cheaper copied.
      if (same > 2 || (same > 0 && at + same == ANM_IMAGE_BYTES)) {
        flush(at);
        // An unchanged tail needs no skip, as the end code leaves it alone; two equal pictures
        // give just 128, 0, 0.
        if (at + same < ANM_IMAGE_BYTES) w.skip(same);
        at += same;
        continue;
      }
    }
    const int32_t run = same_run(to, at);
    if (run >= MIN_RUN) {
      flush(at);
      w.run(run, to[at]);
      at += run;
      continue;
    }
    if (literal < 0) literal = at;
    ++at;
  }
  flush(at);
  w.end();
  return out;
}

std::vector<uint8_t> write_anm(const AnmMovie& movie, int32_t records_per_page) {
  std::vector<std::vector<uint8_t>> records;
  const size_t n = movie.frames.size();
  // With no picture before it, the first is written whole. A movie of one picture still gets two
  // records, the second an empty change.
  records.push_back(record_of(nullptr, movie.frames[0]));
  for (size_t i = 1; i < n; ++i) records.push_back(record_of(&movie.frames[i - 1], movie.frames[i]));
  records.push_back(record_of(&movie.frames[n - 1], movie.frames[0]));
  const std::vector<Page> pages = paginate(records, std::max(1, records_per_page));
  std::vector<uint8_t> out;
  write_header(out, movie, pages.size(), records.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    const size_t table = PAGE_TABLE_OFFSET + 6 * p;
    put_u16(out, table, page.first);
    put_u16(out, table + 2, static_cast<uint32_t>(page.sizes.size()));
    put_u16(out, table + 4, static_cast<uint32_t>(page.bytes.size()));
    const size_t at = PAGES_OFFSET + size_t{PAGE_BYTES} * p;
    // Pads the previous page to its full 64 KB, so that page p starts at 2816 + 65536 * p; the
    // last page keeps its own length. The resize would cut off a larger page, which the sum in
    // paginate rules out.
    out.resize(at, 0);
    // Repeats the table entry and adds two zero bytes, 8 in all as PAGE_HEADER_BYTES counts; the
    // byte total covers the records without their size table.
    append_u16(out, page.first);
    append_u16(out, static_cast<uint32_t>(page.sizes.size()));
    append_u16(out, static_cast<uint32_t>(page.bytes.size()));
    append_u16(out, 0);
    for (uint16_t size : page.sizes) append_u16(out, size);
    out.insert(out.end(), page.bytes.begin(), page.bytes.end());
  }
  return out;
}

}  // namespace sampledata
