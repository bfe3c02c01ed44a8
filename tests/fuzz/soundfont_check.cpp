// The check a SoundFont file passes before the synthesizer may load it, on
// the file as the search finds it. It must never let compressed samples
// through: whatever the check accepts is a RIFF "sfbk" file in which a walk
// of its own, over the bytes in memory, finds no version 3 or later and no
// sample header of a compressed sample. And it answers the same for a file
// whose bytes run on past the RIFF length it gives.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "runtime/bytes.h"
#include "sound/soundfont.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr uint16_t COMPRESSED = 0x10;
constexpr size_t SAMPLE_HEADER = 46;

bool id_is(std::span<const uint8_t> bytes, uint64_t at, const char* id) {
  return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id, 4) == 0;
}

// What would hand compressed samples to the synthesizer in one LIST chunk.
bool list_marks_compression(std::span<const uint8_t> file, uint64_t body, uint64_t end) {
  const bool info = id_is(file, body, "INFO"), pdta = id_is(file, body, "pdta");
  for (uint64_t at = body + 4; at + 8 <= end;) {
    const uint64_t size = read_u32le(file.data() + at + 4), data = at + 8;
    const uint64_t held = std::min(size, uint64_t(file.size()) - std::min<uint64_t>(data, file.size()));
    if (info && id_is(file, at, "ifil") && held >= 4 && read_u16le(file.data() + data) >= 3) return true;
    if (pdta && id_is(file, at, "shdr")) {
      for (uint64_t h = 0; h + SAMPLE_HEADER <= held; h += SAMPLE_HEADER)
        if (read_u16le(file.data() + data + h + 44) & COMPRESSED) return true;
    }
    at = data + size + (size & 1);
  }
  return false;
}

bool marks_compression(std::span<const uint8_t> file) {
  const uint64_t end = std::min<uint64_t>(8 + uint64_t(read_u32le(file.data() + 4)), file.size());
  for (uint64_t at = 12; at + 8 <= end;) {
    const uint64_t size = read_u32le(file.data() + at + 4);
    if (id_is(file, at, "LIST") && list_marks_compression(file, at + 8, std::min(at + 8 + size, end))) return true;
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  write_file("fuzz.sf2", file);
  Status checked = check_soundfont_file("fuzz.sf2");
  if (checked) {
    FUZZ_CHECK(size >= 12 && id_is(file, 0, "RIFF") && id_is(file, 8, "sfbk"));
    FUZZ_CHECK(!marks_compression(file));
  }
  // Bytes past the RIFF length are not part of the SoundFont.
  if (size >= 12 && 8 + uint64_t(read_u32le(data + 4)) <= size) {
    Bytes longer(file.begin(), file.end());
    longer.insert(longer.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
    write_file("longer.sf2", longer);
    Status again = check_soundfont_file("longer.sf2");
    FUZZ_CHECK(again.ok() == checked.ok());
    if (!again) FUZZ_CHECK(again.error().text == checked.error().text);
  }
  return 0;
}

namespace {

void put_id(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

Bytes chunk(const char* id, const Bytes& body) {
  Bytes out;
  put_id(out, id);
  put_u32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}

Bytes list(const char* type, const std::vector<Bytes>& chunks) {
  Bytes body;
  put_id(body, type);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return chunk("LIST", body);
}

Bytes sample_header(const char* name, uint16_t type) {
  Bytes h(name, name + std::strlen(name));
  h.resize(20, 0);
  for (uint32_t v : {0u, 8u, 2u, 6u, 22050u}) put_u32(h, v);
  h.push_back(60);
  h.push_back(0);
  put_u16(h, 0);
  put_u16(h, type);
  return h;
}

// A small SoundFont: version, samples, and the preset data's sample headers.
Bytes soundfont(uint16_t major, uint16_t sample_type) {
  Bytes version;
  put_u16(version, major);
  put_u16(version, 1);
  Bytes samples(16, 0);
  Bytes headers = sample_header("tone", sample_type);
  Bytes terminal = sample_header("EOS", 0);
  headers.insert(headers.end(), terminal.begin(), terminal.end());
  Bytes body;
  put_id(body, "sfbk");
  for (const Bytes& part : {list("INFO", {chunk("ifil", version), chunk("INAM", {'t', 0})}),
                            list("sdta", {chunk("smpl", samples)}),
                            list("pdta", {chunk("phdr", Bytes(38, 0)), chunk("shdr", headers)})})
    body.insert(body.end(), part.begin(), part.end());
  return chunk("RIFF", body);
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add("plain", soundfont(2, 1));
  seeds.add("compressed-sample", soundfont(2, 1 | COMPRESSED));
  seeds.add("version-3", soundfont(3, 1));
}
