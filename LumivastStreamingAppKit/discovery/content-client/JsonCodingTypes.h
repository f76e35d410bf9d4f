#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/Result.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string_view>
#include <utility>

// What a catalogue record's declaration names: where a value stands in its document, the error
// of a read, and the strings of an enumeration. The reading and writing, with the whole JSON
// library, are in JsonCoding.h for the files that read or write.
namespace lumivast::tavrin {

// Where a value stands in its document: member names and array positions from the top down.
// Each step lives in the frame of the reader that takes it (make one per call, never keep one),
// so a path costs nothing until an error spells it out.
class CodingPath {
public:
    CodingPath() = default; // the top of the document
    CodingPath(const CodingPath& parent, std::string_view member) : m_parent(&parent), m_member(member) {}
    CodingPath(const CodingPath& parent, qsizetype index) : m_parent(&parent), m_index(index) {}

    // "items[3].offers[0].urls"; "" at the top.
    QString text() const;

private:
    const CodingPath* m_parent = nullptr;
    std::string_view m_member;
    qsizetype m_index = -1;
};

struct DecodingError {
    enum class Kind {
        typeMismatch,  // a value of another JSON type
        valueNotFound, // null where a value is required
        keyNotFound,   // a required member is missing
        dataCorrupted, // no JSON, nested too deep, a number out of range, an unknown enumeration string
    };

    Kind kind = Kind::dataCorrupted;
    QString codingPath; // CodingPath::text() of the place
    QString detail;     // what is wrong there; never quotes the document's own text

    // "items[3].id: expected an integer, found a string", the detail alone at the top: the text
    // the catalogue client prints.
    QString description() const;

    bool operator==(const DecodingError&) const = default;
};

template <class T>
using Decoded = Result<T, DecodingError>;

// The JSON strings of an enumeration's cases, declared next to each enumeration read or written
// as a string:
//   template <> struct JsonEnumeration<E> {
//       static constexpr std::string_view name = "E";
//       static constexpr std::array<std::pair<E, std::string_view>, N> cases{{...}};
//   };
template <class E>
struct JsonEnumeration;

} // namespace lumivast::tavrin
