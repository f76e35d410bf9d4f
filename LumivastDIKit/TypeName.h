#pragma once

#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace lumivast::di {

// How the container names a type in its log lines: the short name ("SiteService") and
// the library it belongs to ("LumivastStreamingAppKit").
struct TypeNames {
    std::string module;
    std::string name;

    std::string qualified() const { return module.empty() ? name : module + "." + name; }
};

std::string demangledName(const std::type_info& type);
// Splits a compiler's type name at its last "::" outside template arguments and parentheses:
// "ns::Box<ns::Item>" gives {"ns", "Box<ns::Item>"}.
TypeNames splitTypeName(const std::string& full);

// Fallback for types that were not named with LUMIVAST_DI_TYPE: the compiler's own name.
template <class T>
TypeNames lumivastDITypeNames(std::type_identity<T>)
{
    return splitTypeName(demangledName(typeid(T)));
}

template <class T>
TypeNames typeNamesOf()
{
    // Found by argument-dependent lookup next to the type's own declaration.
    return lumivastDITypeNames(std::type_identity<T>{});
}

} // namespace lumivast::di

// Names a type for the container. Use it in the namespace that declares the type:
//   LUMIVAST_DI_TYPE(LumivastStreamingAppKit, SiteService)
#define LUMIVAST_DI_TYPE(Module, Type)                                                   \
    [[maybe_unused]] inline ::lumivast::di::TypeNames lumivastDITypeNames(               \
        ::std::type_identity<Type>)                                                      \
    {                                                                                    \
        return {#Module, #Type};                                                         \
    }
