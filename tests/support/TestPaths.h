// Where a test finds the checkout and (natively) the folder of built programs and libraries.
//
// The paths live in one generated source file of the build tree, not in every test's compile line,
// so the test sources compile the same in every checkout and a compiler cache shared between
// checkouts serves them.
#pragma once

namespace halvren::testpaths {
const char* SourceDir();
const char* BinDir();  // native build only
}  // namespace halvren::testpaths

#define HALVREN_SOURCE_DIR (::halvren::testpaths::SourceDir())
#ifdef HALVREN_HAS_BIN_DIR
#define HALVREN_BIN_DIR (::halvren::testpaths::BinDir())
#endif
