#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace lumivast::test {

// The database engine's file layer, with faults on demand: while a fault is set, every write
// to a file whose path starts with the watched prefix fails as a full disk or an I/O error
// would, opening such a file fails as a file that cannot be opened, the watched folder is
// read-only (the journal a write needs cannot be made there), or every read takes a tenth of a
// second, as on a disk that is slow to wake. It wraps the engine's
// default file system and stands in as the default while it lives (one at a time); the files
// of other paths are untouched.
class FaultyFiles {
public:
    enum class Fault { none, diskFull, ioError, cannotOpen, readOnlyFolder, slowReads };

    explicit FaultyFiles(const QString& watchedPrefix) : m_prefix(watchedPrefix.toUtf8())
    {
        sqlite3_initialize();
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "lumivast-faulty";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &FaultyFiles::open;
        instance() = this;
        sqlite3_vfs_register(&m_vfs, 1);
    }

    ~FaultyFiles()
    {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        instance() = nullptr;
    }

    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    void set(Fault fault) { m_fault = fault; }
    // Writes that failed so far.
    int failedWrites() const { return m_failedWrites; }

private:
    struct File {
        sqlite3_file base;
        bool watched;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static FaultyFiles*& instance()
    {
        static FaultyFiles* current = nullptr;
        return current;
    }

    static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* self = static_cast<FaultyFiles*>(vfs->pAppData);
        File* wrapped = file(f);
        wrapped->base.pMethods = nullptr;
        wrapped->watched = name && std::strncmp(name, self->m_prefix.constData(), size_t(self->m_prefix.size())) == 0;
        if (wrapped->watched && self->m_fault == Fault::cannotOpen)
            return SQLITE_CANTOPEN;
        // What the engine's own file layer answers when a folder refuses a new journal.
        if (wrapped->watched && self->m_fault == Fault::readOnlyFolder && (flags & SQLITE_OPEN_MAIN_JOURNAL)) {
            ++self->m_failedWrites;
            return SQLITE_READONLY_DIRECTORY;
        }
        const int result = self->m_real->xOpen(self->m_real, name, wrapped->real(), flags, outFlags);
        if (result == SQLITE_OK && wrapped->real()->pMethods)
            wrapped->base.pMethods = &methods();
        return result;
    }

    static const sqlite3_io_methods& methods()
    {
        // Version 3, so that a database in write-ahead-log mode keeps it here as on disk.
        static const sqlite3_io_methods io = {
            3,
            [](sqlite3_file* f) {
                const int result = file(f)->real()->pMethods->xClose(file(f)->real());
                return result;
            },
            [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
                FaultyFiles* self = instance();
                if (self && file(f)->watched && self->m_fault == Fault::slowReads)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return file(f)->real()->pMethods->xRead(file(f)->real(), data, amount, offset);
            },
            [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
                FaultyFiles* self = instance();
                if (self && file(f)->watched
                    && (self->m_fault == Fault::diskFull || self->m_fault == Fault::ioError || self->m_fault == Fault::cannotOpen)) {
                    ++self->m_failedWrites;
                    return self->m_fault == Fault::diskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
                }
                return file(f)->real()->pMethods->xWrite(file(f)->real(), data, amount, offset);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return file(f)->real()->pMethods->xTruncate(file(f)->real(), size); },
            [](sqlite3_file* f, int flags) { return file(f)->real()->pMethods->xSync(file(f)->real(), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return file(f)->real()->pMethods->xFileSize(file(f)->real(), size); },
            [](sqlite3_file* f, int lock) { return file(f)->real()->pMethods->xLock(file(f)->real(), lock); },
            [](sqlite3_file* f, int lock) { return file(f)->real()->pMethods->xUnlock(file(f)->real(), lock); },
            [](sqlite3_file* f, int* reserved) {
                return file(f)->real()->pMethods->xCheckReservedLock(file(f)->real(), reserved);
            },
            [](sqlite3_file* f, int op, void* argument) {
                return file(f)->real()->pMethods->xFileControl(file(f)->real(), op, argument);
            },
            [](sqlite3_file* f) { return file(f)->real()->pMethods->xSectorSize(file(f)->real()); },
            [](sqlite3_file* f) { return file(f)->real()->pMethods->xDeviceCharacteristics(file(f)->real()); },
            [](sqlite3_file* f, int region, int size, int extend, void volatile** memory) {
                return file(f)->real()->pMethods->xShmMap(file(f)->real(), region, size, extend, memory);
            },
            [](sqlite3_file* f, int offset, int count, int flags) {
                return file(f)->real()->pMethods->xShmLock(file(f)->real(), offset, count, flags);
            },
            [](sqlite3_file* f) { file(f)->real()->pMethods->xShmBarrier(file(f)->real()); },
            [](sqlite3_file* f, int deleteFlag) { return file(f)->real()->pMethods->xShmUnmap(file(f)->real(), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** pointer) {
                return file(f)->real()->pMethods->xFetch(file(f)->real(), offset, amount, pointer);
            },
            [](sqlite3_file* f, sqlite3_int64 offset, void* pointer) {
                return file(f)->real()->pMethods->xUnfetch(file(f)->real(), offset, pointer);
            },
        };
        return io;
    }

    QByteArray m_prefix;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    std::atomic<Fault> m_fault{Fault::none};
    std::atomic<int> m_failedWrites{0};
};

} // namespace lumivast::test
