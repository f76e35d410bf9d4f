// The headers of the application's test files: the library's common ones, the test framework
// and Qt's test helpers, compiled once for the test binary. Only the build uses this list.
#pragma once

#include "Library.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
