/*
 * Answers a page's getCSS: call with the text of a style sheet from the resource directory. The
 * name is checked, resolved to a file, read and decoded in turn, and each step that fails logs a
 * line and returns an empty std::any. That differs from the empty QString, which is a valid answer
 * with no styles in it.
 */
#include "LumivastStreamingAppKit/web/CSSWebPlugin.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "Quillet/ResourceDirectory.h"

#include <QDir>
#include <QStringDecoder>

namespace lumivast {

namespace {

bool staysInsideTheFolder(const QString& name)
{
    // Whole parts between slashes are compared, so "a/../b" is refused while "a..b" passes.
    return !name.isEmpty() && !QDir::isAbsolutePath(name) && !name.startsWith(QLatin1Char(':'))
           && !name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
           && !name.contains(QLatin1Char('\\'));
}

} // namespace

CSSWebPlugin::CSSWebPlugin(std::shared_ptr<quillet::ResourceDirectory> resourceDirectory,
                           std::shared_ptr<di::Resolver> resolver)
    : m_resourceDirectory(std::move(resourceDirectory)), m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    declareGetter(QStringLiteral("getCSS:"), [this](const Arguments& arguments) { return styleSheet(arguments); });
}

std::any CSSWebPlugin::styleSheet(const Arguments& arguments) const
{
    const quillet::PlainArray* array = arguments ? quillet::arrayValue(arguments->value()) : nullptr;
    // Only the first element is read; further ones are ignored, and an empty array counts as a
    // wrong parameter.
    const std::optional<QString> name = array && !array->empty() ? quillet::stringValue(array->front()) : std::nullopt;
    if (!name) {
        platform::standardOutput(QStringLiteral("Wrong parameter (expecting [String])"));
        return {};
    }

    const std::optional<QUrl> url = m_resourceDirectory && staysInsideTheFolder(*name)
                                        ? m_resourceDirectory->url(*name, QStringLiteral("css"))
                                        : std::nullopt;
    if (!url) {
        platform::standardOutput(QStringLiteral("Could not find file named %1").arg(*name));
        return {};
    }
    const std::optional<QByteArray> data = quillet::readResourceData(*url);
    // Stateless makes a character cut off at the end of the file an error too, so a damaged file
    // is refused whole.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = data ? decoder.decode(*data) : QString();
    if (!data || decoder.hasError()) {
        platform::standardOutput(QStringLiteral("Could not load file at %1").arg(url->toString(QUrl::FullyEncoded)));
        return {};
    }

    // Checked after loading, so a missing customization file is still reported as not found while
    // the flag is on. Without a flags service the text is served.
    const std::shared_ptr<FeatureFlagsService> flags = OptionalRequirement<FeatureFlagsService>(m_resolver).get();
    if (flags && flags->isEnabled(QStringLiteral("inProductionMode")) && name->contains(QLatin1String("/customizations/")))
        return QString();
    return text;
}

} // namespace lumivast
