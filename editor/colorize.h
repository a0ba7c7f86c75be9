// Colouring of model text as it is painted: each word takes the style of its class in the model
// language (number, route code, statement, cont word, characteristic, built-in, environment name,
// "end"), looked up in the compiler's own keyword tables; a '/' starts a comment to the line's end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Colours as 0x00BBGGRR.
constexpr uint32_t CommentColour = 0x998888;
constexpr uint32_t NumberColour = 0xCC6622;
constexpr uint32_t RouteCodeColour = 0x880088;
constexpr uint32_t StatementColour = 0x009933;
constexpr uint32_t ContWordColour = 0x880088;
constexpr uint32_t CharacteristicColour = 0x0088FF;
constexpr uint32_t BuiltinColour = 0x338888;
constexpr uint32_t EnvironmentColour = 0x999900;
constexpr uint32_t EndColour = 0x0000AA;

// The colouring callback for one character: line is the line's cp1251 text, column the 1-based
// position of the character. colour, bold and italic come in as the previous character left them
// (black, plain at the line's start) and go out as this character's style.
void ColorizeModelText(std::string_view line, int column, uint32_t& colour, bool& bold, bool& italic);

// The same for the control, whose lines are UTF-16: a word is converted to cp1251 only at its
// first character, where its class is looked up.
void ColorizeModelLine(const std::u16string& line, int column, uint32_t& colour, bool& bold, bool& italic);

struct TCharStyle {
  uint32_t Colour = 0;
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TCharStyle&) const = default;
};
// The styles of every character of a line, as the control would paint them.
void ColourLine(std::string_view line, std::vector<TCharStyle>& styles);

