#pragma once

#include "Quillet/WebPlugin.h"

#include <memory>

namespace quillet {
class ResourceDirectory;
}

namespace lumivast {

namespace di {
class Resolver;
}

// Hands the page the text of the application's style sheets:
//   getCSS:  [name] -> the text of "<name>.css" in the resource directory, or null. Lines:
//            "Wrong parameter (expecting [String])" when element 0 is no string,
//            "Could not find file named <name>", "Could not load file at <url>".
//            While the feature flag "inProductionMode" is on, a name holding "/customizations/"
//            answers the empty string.
// The name comes from the page, so it is looked up inside the resource directory only: an
// absolute name, a ":" resource path or one with a ".." part is not found.
class CSSWebPlugin : public quillet::WebPlugin {
public:
    // The feature flags are resolved from `resolver` (the main container when none).
    explicit CSSWebPlugin(std::shared_ptr<quillet::ResourceDirectory> resourceDirectory,
                          std::shared_ptr<di::Resolver> resolver = nullptr);

    std::optional<QString> scriptName() const override { return name(); }

private:
    std::any styleSheet(const Arguments& arguments) const;

    std::shared_ptr<quillet::ResourceDirectory> m_resourceDirectory;
    std::shared_ptr<di::Resolver> m_resolver;
};

} // namespace lumivast
