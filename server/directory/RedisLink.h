#pragma once
// The one connection to Redis, behind which hiredis stays (only RedisLink.cpp includes it).
// Commands go as argument lists, binary-safe, several in one round trip; every reply is copied
// out with bounds, so the directory reads plain values and checks them like any outside input.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HostPort.h"

struct redisContext;

namespace server {

struct RedisReply {
  enum class Type { Nil, Integer, Text, Array, Error };
  Type type = Type::Nil;
  int64_t integer = 0;
  std::string text;  // of a string, status or error reply
  std::vector<RedisReply> items;
};

using RedisCommand = std::vector<std::string>;

class RedisLink {
 public:
  RedisLink(engine::net::HostPort address, int timeoutMs);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // Runs the commands in one round trip and returns their replies in order. Nothing, with the
  // reason in `error`, when the server cannot be reached or answers out of bounds; the
  // connection is then dropped and made again at the next call.
  std::optional<std::vector<RedisReply>> Run(const std::vector<RedisCommand>& commands,
                                             std::string& error);
  const engine::net::HostPort& address() const { return address_; }

 private:
  bool Ensure(std::string& error);
  void Drop();

  engine::net::HostPort address_;
  int timeoutMs_;
  redisContext* context_ = nullptr;
};

}  // namespace server
