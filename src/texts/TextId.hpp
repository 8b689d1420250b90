#pragma once
// The names of the operator texts, one for each entry of Entries.inc.

#include <cstdint>

namespace texts {

enum class TextId : std::uint16_t {
#define X(name, finnish, english, field) name,
#include "texts/Entries.inc"
#undef X
};

}  // namespace texts
