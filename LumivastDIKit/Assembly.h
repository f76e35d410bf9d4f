#pragma once

#include "LumivastDIKit/Container.h"

#include <memory>
#include <vector>

namespace lumivast::di {

// A group of definitions; every assembly of a run defines first, then all are told they may resolve.
class Assembly {
public:
    virtual ~Assembly() = default;
    virtual void defineServices(Container& container) = 0;
    virtual void didDefineServices(Resolver& resolver) = 0;
};

class Assembler {
public:
    Assembler(const std::vector<std::shared_ptr<Assembly>>& assemblies, Container::Log log);

    void run(const std::vector<std::shared_ptr<Assembly>>& assemblies);
    Resolver& resolver() { return *m_container; }
    Container& container() { return *m_container; }

private:
    std::unique_ptr<Container> m_container;
};

} // namespace lumivast::di
