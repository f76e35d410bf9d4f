/*
 * Gives GoogleTest readable output for suggestions and address bar contexts. It finds these
 * PrintTo overloads by argument-dependent lookup, so they must stay in the namespace of the types
 * they print. A context prints its kind, then its channel or suggestion in parentheses, the latter
 * through the suggestion overload.
 */
#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"

#include <ostream>

namespace lumivast {

// Readable failure messages for the address bar's values.

inline void PrintTo(const Suggestion& suggestion, std::ostream* out)
{
    if (const Suggestion::Link* link = suggestion.asLink())
        *out << "link(" << link->url.toStdString() << ", " << link->label.toStdString() << ")";
    else if (const Suggestion::Query* query = suggestion.asQuery())
        *out << "query(" << query->term.toStdString() << ", " << query->label.toStdString() << ")";
    else
        *out << "other";
}

inline void PrintTo(const AddressBarContext& context, std::ostream* out)
{
    // Indexed by the numeric value of the kind, so the order must follow the enum, and a new kind
    // needs its name here.
    static const char* const names[] = {"channel", "suggestion", "empty", "editing", "url", "localFile", "movie"};
    *out << names[int(context.kind())];
    if (const AutoSuggestionChannel* channel = context.asChannel()) {
        if (const Channel* saved = channel->asPersistedChannel())
            *out << "(saved " << saved->name.toStdString() << ")";
        else
            *out << "(suggested " << channel->asSuggestion()->title.toStdString() << ")";
    }
    if (const Suggestion* suggestion = context.asSuggestion()) {
        *out << "(";
        PrintTo(*suggestion, out);
        *out << ")";
    }
}

} // namespace lumivast
