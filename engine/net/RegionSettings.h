#pragma once
// Where each region's server is: a small JSON file, region code to host and port.
//
//   { "regions": { "us": { "host": "127.0.0.1", "port": 5055 }, "eu": { ... } } }
//
// Without a file every region ("us", "eu", "asia") is served on 127.0.0.1 at kDefaultPort.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine::net {

inline constexpr uint16_t kDefaultPort = 5055;

struct ServerAddress {
  std::string host;
  uint16_t port = kDefaultPort;
};

class RegionSettings {
 public:
  static RegionSettings Defaults();
  // Reads and checks a settings file; on a fault returns nothing and says what is wrong,
  // naming the file and the field.
  static std::optional<RegionSettings> Load(const std::string& path, std::string& error);
  static std::optional<RegionSettings> Parse(const std::string& text, const std::string& source,
                                             std::string& error);

  const ServerAddress* Find(const std::string& region) const;
  void Set(const std::string& region, ServerAddress address) { regions_[region] = address; }
  const std::map<std::string, ServerAddress>& regions() const { return regions_; }

 private:
  std::map<std::string, ServerAddress> regions_;
};

}  // namespace engine::net
