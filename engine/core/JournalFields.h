#pragma once
// For the places that write a journal record with fields: the fields are a JSON object, so the
// JSON library comes with this header and not with Journal.h, which most files see through
// Context.h.
#include <nlohmann/json.hpp>

#include "engine/core/Journal.h"
