#pragma once
// The markup of text elements: <b>, <i>, <u>, <s>, <color=...> and <size=...>, each closed by
// </name>; the entities &lt; &gt; &amp; stand for < > &. Anything else is shown as it stands.
#include <string>
#include <string_view>

namespace engine {

// A fragment that shows exactly as typed wherever it is inserted into markup: what a player
// typed (a nickname, a chat line) can then never open, close or restyle anything.
std::string EscapeMarkup(std::string_view text);
// What the markup shows: tags dropped, entities replaced.
std::string StripMarkup(std::string_view text);

}  // namespace engine
