/*
 * Fills one container from a list of assemblies in two passes, so that didDefineServices() can
 * resolve what an assembly later in the list defined.
 */
#include "LumivastDIKit/Assembly.h"

namespace lumivast::di {

Assembler::Assembler(const std::vector<std::shared_ptr<Assembly>>& assemblies, Container::Log log)
    : m_container(std::make_unique<Container>(std::move(log)))
{
    run(assemblies);
}

void Assembler::run(const std::vector<std::shared_ptr<Assembly>>& assemblies)
{
    for (const auto& assembly : assemblies)
        assembly->defineServices(*m_container);
    for (const auto& assembly : assemblies)
        assembly->didDefineServices(*m_container);
}

} // namespace lumivast::di
