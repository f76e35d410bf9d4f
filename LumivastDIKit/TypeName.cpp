/*
 * Turns a runtime type name into the module and short name for log lines, by demangling it and
 * splitting it at a namespace separator.
 */
#include "LumivastDIKit/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace lumivast::di {

std::string demangledName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

TypeNames splitTypeName(const std::string& full)
{
    std::size_t split = std::string::npos;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if ((c == '>' || c == ')' || c == ']') && depth > 0)
            --depth;
        else if (depth == 0 && c == ':' && full[i + 1] == ':')
            split = i++;
    }
    if (split == std::string::npos)
        return {std::string(), full};
    // In "ns::Box<ns::Item>" split is 2, so the name starts at 4, past both colons.
    return {full.substr(0, split), full.substr(split + 2)};
}

} // namespace lumivast::di
