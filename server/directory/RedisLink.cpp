/*
 * Sends batches of commands to Redis over one hiredis connection and copies the replies into plain
 * values. Run connects when there is no connection, queues the commands, then reads one reply for
 * each; Copy checks the bounds as it converts. A failed read or an out-of-bounds reply drops the
 * connection, and the next Run makes a new one.
 */
#include "server/directory/RedisLink.h"

#include <fmt/format.h>
#include <hiredis.h>

namespace server {

namespace {

// Bounds of what one reply may hold: far above what the directory stores.
constexpr size_t kMaxReplyItems = 100000;
constexpr size_t kMaxReplyText = 64 * 1024;
// Arrays may nest two deep: an array at depth 0 or 1 is copied and one at depth 2 is refused,
// while plain values at depth 2 still pass.
constexpr int kMaxReplyDepth = 2;

timeval ToTimeval(int ms) {
  return timeval{ms / 1000, (ms % 1000) * 1000};
}

bool Copy(const redisReply& in, RedisReply& out, int depth, std::string& error) {
  switch (in.type) {
    case REDIS_REPLY_NIL:
      out.type = RedisReply::Type::Nil;
      return true;
    case REDIS_REPLY_INTEGER:
      out.type = RedisReply::Type::Integer;
      out.integer = in.integer;
      return true;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      if (in.len > kMaxReplyText) {
        error = fmt::format("a reply of {} bytes is over the limit of {}", in.len, kMaxReplyText);
        return false;
      }
      // An error reply still counts as copied: a command Redis refuses fails neither the batch nor
      // the connection, so callers must look at each reply's type.
      out.type = in.type == REDIS_REPLY_ERROR ? RedisReply::Type::Error : RedisReply::Type::Text;
      out.text.assign(in.str, in.len);
      return true;
    case REDIS_REPLY_ARRAY:
      if (depth >= kMaxReplyDepth || in.elements > kMaxReplyItems) {
        error = fmt::format("a reply of {} items is over the limits", in.elements);
        return false;
      }
      out.type = RedisReply::Type::Array;
      out.items.resize(in.elements);
      for (size_t i = 0; i < in.elements; ++i) {
        if (!Copy(*in.element[i], out.items[i], depth + 1, error)) return false;
      }
      return true;
    default:
      error = fmt::format("a reply of unknown type {}", in.type);
      return false;
  }
}

}  // namespace

RedisLink::RedisLink(engine::net::HostPort address, int timeoutMs)
    : address_(std::move(address)), timeoutMs_(timeoutMs) {}

RedisLink::~RedisLink() {
  Drop();
}

bool RedisLink::Ensure(std::string& error) {
  if (context_) return true;
  context_ = redisConnectWithTimeout(address_.host.c_str(), address_.port, ToTimeval(timeoutMs_));
  if (!context_ || context_->err) {
    error = context_ ? context_->errstr : "out of memory";
    Drop();
    return false;
  }
  redisSetTimeout(context_, ToTimeval(timeoutMs_));
  return true;
}

void RedisLink::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

std::optional<std::vector<RedisReply>> RedisLink::Run(const std::vector<RedisCommand>& commands,
                                                      std::string& error) {
  if (!Ensure(error)) return std::nullopt;
  for (const RedisCommand& command : commands) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& arg : command) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    // hiredis copies the arguments into its output buffer here, so argv and lengths may end with
    // this iteration; the first redisGetReply below sends the whole batch.
    redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  std::vector<RedisReply> replies(commands.size());
  for (RedisReply& reply : replies) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      error = context_->err ? context_->errstr : "no reply";
      // Replies to the rest of the batch may still be on their way; on a kept connection the next
      // batch would take them for its own.
      Drop();
      return std::nullopt;
    }
    bool copied = Copy(*static_cast<redisReply*>(raw), reply, 0, error);
    freeReplyObject(raw);
    if (!copied) {
      Drop();
      return std::nullopt;
    }
  }
  return replies;
}

}  // namespace server
