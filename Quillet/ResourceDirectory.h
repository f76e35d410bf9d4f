#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quillet {

// Finds the bridge's script and style files by name, extension and subdirectory. A name may
// hold "/" ("_plugins/ChromeWebPlugin"); an absent extension leaves the name as it is.
class ResourceDirectory {
public:
    virtual ~ResourceDirectory() = default;

    virtual std::optional<QUrl> url(const QString& name, const std::optional<QString>& extension,
                                    const std::optional<QString>& subdirectory = std::nullopt) const = 0;
    virtual std::optional<QString> path(const QString& name, const std::optional<QString>& extension,
                                        const std::optional<QString>& subdirectory = std::nullopt) const = 0;
};

// The files of a folder: the application's resources (":/bundle") or a folder on disk.
// "<root>/<subdirectory>/<name>.<extension>" when that file exists. Whatever the name and
// subdirectory hold, nothing outside the root is ever found: an absolute name or a ".." part
// finds nothing. Resource paths give "qrc:" URLs, disk paths "file:" URLs.
class BundleResourceDirectory : public ResourceDirectory {
public:
    explicit BundleResourceDirectory(QString rootFolder);

    const QString& rootFolder() const { return m_root; }

    std::optional<QUrl> url(const QString& name, const std::optional<QString>& extension,
                            const std::optional<QString>& subdirectory = std::nullopt) const override;
    std::optional<QString> path(const QString& name, const std::optional<QString>& extension,
                                const std::optional<QString>& subdirectory = std::nullopt) const override;

private:
    QString m_root;
};

// The files under a development server or folder, fetched anew on every read: the URL is
// "[<subdirectory>/]<name>[.<extension>]?ts=<seconds since 2001-01-01 UTC>" resolved against
// the root, so that no cache ever answers. Its scripts get every right a plug-in has, so only
// a "file:" root or an http(s) root on a loopback host (localhost, 127.0.0.0/8, ::1) is used:
// any other root finds nothing and says so once on the console. The fallback directory is held
// for the owner; neither lookup consults it.
class HTTPResourceDirectory : public ResourceDirectory {
public:
    HTTPResourceDirectory(QUrl rootFolder, std::shared_ptr<ResourceDirectory> fallbackResourceDirectory);

    static bool isAllowedRoot(const QUrl& rootFolder);

    const QUrl& rootFolder() const { return m_root; }
    const std::shared_ptr<ResourceDirectory>& fallbackResourceDirectory() const { return m_fallback; }

    std::optional<QUrl> url(const QString& name, const std::optional<QString>& extension,
                            const std::optional<QString>& subdirectory = std::nullopt) const override;
    // The absolute text of url().
    std::optional<QString> path(const QString& name, const std::optional<QString>& extension,
                                const std::optional<QString>& subdirectory = std::nullopt) const override;

private:
    QUrl m_root;
    bool m_allowed;
    std::shared_ptr<ResourceDirectory> m_fallback;
};

// The bytes at a URL that a resource directory gave: "qrc:" and "file:" URLs are read from
// their file; http(s) URLs only from a loopback host, with a short time limit (the read blocks
// its caller, which is why no remote host is ever asked). None when the read fails.
std::optional<QByteArray> readResourceData(const QUrl& url);

} // namespace quillet
