/*
 * Keeps baked navmeshes on disk and gives one back only when it is undamaged and was made from the
 * same input. NavBakeKey hashes the geometry, settings and format version into a key that both
 * names the file and is stored in it. A file holds the magic bytes, version, key, mesh header and
 * tiles, closed by a checksum over all of these. ParseBody reads the fields in the order
 * WriteNavCache puts them, so the two must change together.
 */
#include "engine/nav/NavCache.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/nav/internal/Fnv.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'C', 'U', 'M', 'N', 'A', 'V', 'M', 'S'};
// Raise whenever the bake or this layout changes: older files then read as stale.
constexpr uint32_t kFormatVersion = 1;

class Writer {
 public:
  // Copies the value's bytes as they lie in memory, so T must be trivially copyable, and the file
  // follows the machine's byte order.
  template <class T>
  void Put(const T& value) {
    Bytes(&value, sizeof value);
  }
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
  }
  std::string& buffer() { return buffer_; }

 private:
  std::string buffer_;
};

// Reads from a buffer, refusing to run past its end.
class Reader {
 public:
  // The end is given apart from the buffer, so that the checksum behind the body stays out of
  // reach. The buffer is held by reference and must outlive the reader.
  Reader(const std::string& buffer, size_t end) : buffer_(buffer), end_(end) {}
  template <class T>
  bool Get(T& value) {
    return Bytes(&value, sizeof value);
  }
  bool Bytes(void* out, size_t size) {
    // at_ never passes end_, so the subtraction cannot wrap, whereas at_ + size could with a huge
    // size from the file.
    if (size > end_ - at_) return false;
    std::memcpy(out, buffer_.data() + at_, size);
    at_ += size;
    return true;
  }
  size_t left() const { return end_ - at_; }

 private:
  const std::string& buffer_;
  size_t end_;
  size_t at_ = 0;
};

uint64_t Checksum(const void* data, size_t size) {
  Fnv64 fnv;
  fnv.Add(data, size);
  return fnv.value();
}

// Returns why the file is refused, or an empty string when it was read in full. After a refusal,
// out may hold a header and some of the tiles.
std::string ParseBody(Reader& in, uint64_t key, NavMeshData& out) {
  char magic[sizeof kMagic];
  uint32_t version = 0;
  uint64_t storedKey = 0;
  uint32_t tileCount = 0;
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    return "not a navmesh cache file";
  }
  if (!in.Get(version) || version != kFormatVersion) return "written by another version";
  if (!in.Get(storedKey) || storedKey != key) return "made for other geometry or settings";
  if (!in.Get(out.origin) || !in.Get(out.tileWidth) || !in.Get(out.maxTiles) ||
      !in.Get(out.maxPolysPerTile) || !in.Get(tileCount)) {
    return "truncated header";
  }
  out.tiles.clear();
  for (uint32_t i = 0; i < tileCount; ++i) {
    NavTileData tile;
    uint32_t size = 0;
    // The size is checked before the resize, so a wrong one cannot ask for a huge block. It also
    // means that the read below has its bytes.
    if (!in.Get(tile.x) || !in.Get(tile.y) || !in.Get(size) || size > in.left()) {
      return fmt::format("tile {} is truncated", i);
    }
    tile.bytes.resize(size);
    in.Bytes(tile.bytes.data(), size);
    out.tiles.push_back(std::move(tile));
  }
  if (in.left() != 0) return "trailing bytes after the tiles";
  return {};
}

}  // namespace

// The format version is part of the key, so raising it gives the files new names as well. Values
// are hashed as raw bytes.
uint64_t NavBakeKey(const NavGeometry& geometry, const NavSettings& s) {
  Fnv64 fnv;
  fnv.AddValue(kFormatVersion);
  for (float v : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight,
                  s.minRegionArea}) {
    fnv.AddValue(v);
  }
  fnv.AddValue(s.tileSize);
  // Hashing the counts marks where the vertices end and the indices begin, so that different
  // splits of the same bytes feed the hash differently.
  fnv.AddValue(geometry.vertices.size());
  fnv.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vec3));
  fnv.AddValue(geometry.indices.size());
  fnv.Add(geometry.indices.data(), geometry.indices.size() * sizeof(int));
  return fnv.value();
}

std::filesystem::path NavCacheFile(const std::filesystem::path& folder, uint64_t key) {
  // Pads to 16 hex digits: key 255 becomes 00000000000000ff.navmesh.
  return folder / fmt::format("{:016x}.navmesh", key);
}

NavCacheRead ReadNavCache(const std::filesystem::path& file, uint64_t key, NavMeshData& out,
                          std::string& reason) {
  std::ifstream stream(file, std::ios::binary);
  // A file that cannot be opened counts as missing, and reason stays untouched.
  if (!stream) return NavCacheRead::Missing;
  const std::string buffer((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
  uint64_t stored = 0;
  if (buffer.size() < sizeof stored) {
    reason = "shorter than its checksum";
    return NavCacheRead::Refused;
  }
  // The checksum is the last 8 bytes, so a file of 100 bytes has a body of 92. It is checked
  // before parsing, and memcpy reads it because that offset need not be aligned.
  const size_t body = buffer.size() - sizeof stored;
  std::memcpy(&stored, buffer.data() + body, sizeof stored);
  if (stored != Checksum(buffer.data(), body)) {
    reason = "checksum mismatch (damaged file)";
    return NavCacheRead::Refused;
  }
  Reader in(buffer, body);
  reason = ParseBody(in, key, out);
  return reason.empty() ? NavCacheRead::Loaded : NavCacheRead::Refused;
}

bool WriteNavCache(const std::filesystem::path& file, uint64_t key, const NavMeshData& data,
                   std::string& error) {
  Writer out;
  out.Bytes(kMagic, sizeof kMagic);
  out.Put(kFormatVersion);
  out.Put(key);
  out.Put(data.origin);
  out.Put(data.tileWidth);
  out.Put(data.maxTiles);
  out.Put(data.maxPolysPerTile);
  out.Put(static_cast<uint32_t>(data.tiles.size()));
  for (const NavTileData& tile : data.tiles) {
    out.Put(tile.x);
    out.Put(tile.y);
    out.Put(static_cast<uint32_t>(tile.bytes.size()));
    out.Bytes(tile.bytes.data(), tile.bytes.size());
  }
  // The checksum is worked out before Put appends it, so it covers everything but itself.
  out.Put(Checksum(out.buffer().data(), out.buffer().size()));

  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = fmt::format("cannot create the navmesh cache folder '{}': {}",
                        file.parent_path().string(), ec.message());
    return false;
  }
  // Writing beside the target and renaming at the end means a reader finds the old file or the
  // whole new one, not half of one.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename, since Windows does not rename a file
    // held open this way. A failed open also shows up at the flush, because the stream stays in
    // its failed state.
    std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
    stream.write(out.buffer().data(), static_cast<std::streamsize>(out.buffer().size()));
    if (!stream.flush()) {
      error = fmt::format("cannot write the navmesh cache file '{}'", temp.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error =
        fmt::format("cannot replace the navmesh cache file '{}': {}", file.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
