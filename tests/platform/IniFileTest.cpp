/*
 * Checks how INI files are read and written, using real files in a temporary folder. The reading
 * tests put exact bytes on disk and look up one key, where a marker default tells a missing key
 * from an empty value. The writing tests compare the whole file afterwards, so damage to any other
 * line shows, and then read the value back. The last tests cover files that must not be replaced,
 * because the write fails or because the content could not be read in full; there the write has to
 * throw and leave the old bytes alone.
 */
#include "platform/store/IniFile.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Error.h"
#include "support/Fixtures.h"

namespace {

using test::ErrorOf;
using test::FileSizeLimit;
using test::kNobody;
using test::ScopedFsUser;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// `utf8` as a file of UTF-16 text with its byte-order mark, little- or
// big-endian.
std::string Utf16File(const std::string& utf8, bool littleEndian)
{
    gsize written = 0;
    gchar* text = g_convert(utf8.data(), static_cast<gssize>(utf8.size()), littleEndian ? "UTF-16LE" : "UTF-16BE",
                            "UTF-8", nullptr, &written, nullptr);
    // The converters with a named byte order put no mark in front, so it is added here. The length
    // has to be passed, because UTF-16 of ASCII text has a zero byte in every character and would
    // end a C string at once.
    const std::string file = (littleEndian ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) + std::string(text, written);
    g_free(text);
    return file;
}

struct ReadCase {
    const char* what;
    // A std::string and not a C string, because some cases hold zero bytes.
    std::string content;
    const char* section;
    const char* key;
    const char* expected;  // "<default>" when the default comes back
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsValueLikeTheProfileFunctions)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "a.ini", c.content);
    EXPECT_EQ(TIniFile(dir / "a.ini").ReadString(c.section, c.key, "<default>"), c.expected) << c.what;
}

// Blanks outside the quotes go first, then one matching pair of quotes, so `k= " in side " ` keeps
// the blanks within the quotes. Where a key or section occurs twice, the first wins, even if the
// second differs only in case. Contents with zero bytes are given with their length. The last case
// has 7 bytes after its mark, which is no whole number of UTF-16 units, so nothing in it is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"names ignore ASCII case", "[Theme]\r\nDir=dark\r\n", "tHEME", "dIR", "dark"},
        ReadCase{"blanks around key and value", "[s]\n \t key \t=\t  two  words \t\n", "s", "key", "two  words"},
        ReadCase{"blanks around the header", "  [s]  \nk=v\n", "s", "k", "v"},
        ReadCase{"double quotes removed", "[s]\nk= \" in side \" \n", "s", "k", " in side "},
        ReadCase{"single quotes removed", "[s]\nk='x'\n", "s", "k", "x"},
        ReadCase{"unmatched quotes kept", "[s]\nk=\"x'\n", "s", "k", "\"x'"},
        ReadCase{"a lone quote kept", "[s]\nk=\"\n", "s", "k", "\""},
        ReadCase{"value holding '='", "[s]\nURL=http://h/?a=b\n", "s", "url", "http://h/?a=b"},
        ReadCase{"empty value is not the default", "[s]\nk=\n", "s", "k", ""},
        ReadCase{"CR line ends", "[a]\rk=1\r[b]\rk=2\r", "b", "k", "2"},
        ReadCase{"mixed line ends", "[a]\r\nx=1\n[b]\rk=2", "b", "k", "2"},
        ReadCase{"last line unterminated", "[s]\nk=v", "s", "k", "v"},
        ReadCase{"first of two keys", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        ReadCase{"first of two sections", "[s]\nk=1\n[S]\nk=2\n", "s", "k", "1"},
        ReadCase{"key of another section", "[a]\nk=1\n[b]\nj=2\n", "b", "k", "<default>"},
        ReadCase{"key before any section", "k=1\n[s]\n", "s", "k", "<default>"},
        ReadCase{"comment line", "[s]\n;k=1\n", "s", "k", "<default>"},
        ReadCase{"line without '='", "[s]\nk\n", "s", "k", "<default>"},
        ReadCase{"missing section", "[s]\nk=1\n", "t", "k", "<default>"},
        ReadCase{"missing key", "[s]\nk=1\n", "s", "j", "<default>"},
        ReadCase{"empty file", "", "s", "k", "<default>"},
        ReadCase{"binary garbage", std::string("\0\xff\xfe[\x01]=\0\n\xc3(", 12), "s", "k", "<default>"},
        ReadCase{"non-UTF-8 value as bytes", "[s]\nk=\x82\xa0\xff\n", "s", "k", "\x82\xa0\xff"},
        ReadCase{"UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "v"},
        ReadCase{"a byte-order mark only at the start", "[a]\n\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "<default>"},
        // As Windows reads them: UTF-16 by its byte-order mark.
        ReadCase{"UTF-16 little-endian", Utf16File("[Colors]\r\nTitle=#FF0000\r\n", true), "Colors", "Title", "#FF0000"},
        ReadCase{"UTF-16 big-endian", Utf16File("[s]\r\nk=色\r\n", false), "s", "k", "色"},
        ReadCase{"UTF-16 without a mark is bytes", Utf16File("[s]\r\nk=v\r\n", true).substr(2), "s", "k", "<default>"},
        ReadCase{"a mark with no UTF-16 after it", std::string("\xFF\xFE[\0s\0]\0\n", 9), "s", "k", "<default>"}));

TEST(IniFile, MissingFileOrFolderGivesDefault)
{
    TempDir dir;
    // A folder can be opened by name but not read as a file; it must act like a missing file and
    // not throw.
    fs::create_directory(dir / "folder.ini");
    EXPECT_EQ(TIniFile(dir / "none.ini").ReadString("s", "k", "d"), "d");
    EXPECT_EQ(TIniFile(dir / "folder.ini").ReadString("s", "k", "d"), "d");
    EXPECT_FALSE(TIniFile(dir / "none.ini").SectionExists("s"));
}

TEST(IniFile, RelativeNameIsTakenFromWorkingDirectory)
{
    TempDir dir;
    test::ScopedCwd cwd(dir.Path());
    WriteFile(dir / "setting.ini", "[Theme]\nDir=blue\n");
    // Reading and writing must both resolve the name against the working directory, so the write
    // has to land in the same file that was read.
    TIniFile ini("./setting.ini");
    EXPECT_EQ(ini.ReadString("Theme", "Dir", "default"), "blue");
    ini.WriteString("Theme", "Dir", "red");
    EXPECT_EQ(ReadFile(dir / "setting.ini"), "[Theme]\nDir=red\n");
}

TEST(IniFile, ReadsTheFileAfreshEachTime)
{
    TempDir dir;
    // Built before the file exists, so the object cannot rely on anything loaded at construction.
    // The second read must see 2, which rules out a cached 1.
    TIniFile ini(dir / "a.ini");
    WriteFile(dir / "a.ini", "[s]\nk=1\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
    WriteFile(dir / "a.ini", "[s]\nk=2\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "2");
}

TEST(IniFile, SectionExistsAndReadSection)
{
    TempDir dir;
    WriteFile(dir / "a.ini", "[One]\nb=1\n;c=2\nA = 3\n\n[Empty]\n");
    TIniFile ini(dir / "a.ini");
    EXPECT_TRUE(ini.SectionExists("one"));
    EXPECT_TRUE(ini.SectionExists("EMPTY"));
    EXPECT_FALSE(ini.SectionExists("Two"));
    // Keys come back in file order and in the file's spelling, without values. The comment line is
    // skipped and the blank after "A" is trimmed.
    EXPECT_EQ(ini.ReadSection("ONE"), (std::vector<std::string>{"b", "A"}));
    // Together with SectionExists above, this tells a section without keys from one that is not
    // there; both give an empty list of keys.
    EXPECT_TRUE(ini.ReadSection("Empty").empty());
}

TEST(GetPrivateProfileString, CutsToBufferSizeLessOne)
{
    TempDir dir;
    std::string url = "http://example.com/" + std::string(3000 - 19, 'x');
    WriteFile(dir / "a.url", "[InternetShortcut]\r\nURL=" + url + "\r\n");
    std::string read = GetPrivateProfileString("InternetShortcut", "URL", "about:blank", dir / "a.url", 2048);
    // The size counts the terminating zero of the Windows buffer, so 2048 leaves 2047 characters.
    // The default is cut by the same rule: 6 leaves the five letters of "about", and 0 leaves
    // nothing.
    EXPECT_EQ(read, url.substr(0, 2047));
    EXPECT_EQ(GetPrivateProfileString("InternetShortcut", "URL", "about:blank", dir / "none.url", 2048),
              "about:blank");
    EXPECT_EQ(GetPrivateProfileString("InternetShortcut", "URL", "about:blank", dir / "none.url", 6), "about");
    EXPECT_EQ(GetPrivateProfileString("InternetShortcut", "URL", "about:blank", dir / "a.url", 0), "");
}

struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, KeepsEveryOtherLine)
{
    const WriteCase& c = GetParam();
    TempDir dir;
    // An empty `before` stands for no file at all, so that case also checks that the write creates
    // one.
    if (!c.before.empty()) WriteFile(dir / "a.ini", c.before);
    TIniFile ini(dir / "a.ini");
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadFile(dir / "a.ini"), c.after) << c.what;
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value) << c.what;
}

// The key x stands in both sections, so a write to the wrong one shows. The blanks around the
// first x and the empty line before [B] show what a write does to layout.
const std::string kCrlfFile = "; comment\r\n[A]\r\n  x = 1 \r\ny=2\r\n\r\n[B]\r\nx=3\r\n";

// A replaced line is rebuilt with the file's spelling of the key and without its blanks: writing
// X=9 over "  x = 1 " gives "x=9". New lines take the line ending the file already uses, and CRLF
// where it has none, as for a new file or a bare "[A]". A file of mixed endings keeps each line's
// own. UTF-16 files keep their mark and byte order.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"new file", "", "Theme", "Dir", "default", "[Theme]\r\nDir=default\r\n"},
        WriteCase{"replace in place, key spelled as in the file", kCrlfFile, "a", "X", "9",
                  "; comment\r\n[A]\r\nx=9\r\ny=2\r\n\r\n[B]\r\nx=3\r\n"},
        WriteCase{"append before the blank line that ends the section", kCrlfFile, "A", "z", "5",
                  "; comment\r\n[A]\r\n  x = 1 \r\ny=2\r\nz=5\r\n\r\n[B]\r\nx=3\r\n"},
        WriteCase{"new section at the end, LF kept", "[A]\nx=1\n", "C", "k", "v", "[A]\nx=1\n[C]\nk=v\n"},
        WriteCase{"unterminated last line gets an ending", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        WriteCase{"header only", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
        WriteCase{"byte-order mark kept", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2", "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
        WriteCase{"other bytes untouched", "\x01\xff\xfejunk\r\n[A]\rx=1\r\n\x82\xa0=\x83\r\n", "A", "x", "2",
                  "\x01\xff\xfejunk\r\n[A]\rx=2\r\n\x82\xa0=\x83\r\n"},
        WriteCase{"UTF-16 stays UTF-16", Utf16File("[A]\r\nx=1\r\n", true), "A", "x", "色",
                  Utf16File("[A]\r\nx=色\r\n", true)},
        WriteCase{"big-endian too", Utf16File("[A]\r\nx=1\r\n", false), "B", "y", "2",
                  Utf16File("[A]\r\nx=1\r\n[B]\r\ny=2\r\n", false)}));

TEST(IniFile, WriteIntoMissingFolderThrowsAndCreatesNothing)
{
    TempDir dir;
    std::string name = dir / "no/such/a.ini";
    EXPECT_EQ(ErrorOf([&] { TIniFile(name).WriteString("s", "k", "v"); }), PlatformMessages::CannotWrite(name));
    // The parent folders must not be created either, so the topmost missing one is checked.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(IniFile, LineBreakInAnyPartIsRefused)
{
    TempDir dir;
    WriteFile(dir / "a.ini", "[s]\nk=1\n");
    TIniFile ini(dir / "a.ini");
    // Written as it stands, this value would add a section t with a key of its own. The section
    // name below would do the same by closing its header early, so a line break is refused in
    // section, key and value alike.
    EXPECT_THROW(ini.WriteString("s", "k", "x\n[t]\nevil=1"), Exception);
    EXPECT_THROW(ini.WriteString("s", "k\r", "x"), Exception);
    EXPECT_THROW(ini.WriteString("s]\n[t", "k", "x"), Exception);
    EXPECT_EQ(ReadFile(dir / "a.ini"), "[s]\nk=1\n");
}

TEST(IniFile, FailedWriteKeepsTheOldFileWhole)
{
    TempDir dir;
    const std::string old = "[s]\nk=1\n";
    WriteFile(dir / "a.ini", old);
    {
        // The old file has 8 bytes and the new one would need 107, so a limit of 16 makes the
        // write fail partway. The limit ends with the block, before the checks.
        FileSizeLimit limit(16);
        EXPECT_THROW(TIniFile(dir / "a.ini").WriteString("s", "k", std::string(100, 'v')), Exception);
    }
    EXPECT_EQ(ReadFile(dir / "a.ini"), old);
    // One entry in the folder means only a.ini is there.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "the temporary file is left behind";
}

TEST(IniFile, WriteKeepsPermissionsAndWritesThroughSymlink)
{
    TempDir dir;
    WriteFile(dir / "real.ini", "[s]\nk=1\n");
    fs::permissions(dir / "real.ini", fs::perms(0640));
    // The target is relative to the link's own folder. A write that replaced the link by name
    // would turn it into a plain file and leave k=1 in real.ini, so the new content has to reach
    // the target, with the target's mode.
    fs::create_symlink("real.ini", dir / "link.ini");
    TIniFile(dir / "link.ini").WriteString("s", "k", "2");
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadFile(dir / "real.ini"), "[s]\nk=2\n");
    EXPECT_EQ(fs::status(dir / "real.ini").permissions(), fs::perms(0640));
}

struct RoundTripCase {
    const char* value;
    const char* line;  // as the file holds it
};

class IniRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(IniRoundTrip, WrittenValuesReadBackTheSame)
{
    TempDir dir;
    TIniFile ini(dir / "setting.ini");
    ini.WriteString("Theme", "Dir", GetParam().value);
    EXPECT_EQ(ini.ReadString("Theme", "Dir", "<default>"), GetParam().value);
    EXPECT_EQ(ReadFile(dir / "setting.ini"), std::string("[Theme]\r\n") + GetParam().line + "\r\n");
}

// Reading strips outer blanks and one matching pair of quotes, so values that would lose either
// are written inside an extra pair: "q" with its quotes is stored as ""q"" and loses only the
// outer pair again. A lone quote, or quotes inside the text, would survive reading and are stored
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, IniRoundTrip,
    testing::Values(RoundTripCase{"default", "Dir=default"}, RoundTripCase{" my theme", "Dir=\" my theme\""},
                    RoundTripCase{"theme\t", "Dir=\"theme\t\""}, RoundTripCase{"\"q\"", "Dir=\"\"q\"\""},
                    RoundTripCase{"'q'", "Dir=\"'q'\""}, RoundTripCase{"\"", "Dir=\""},
                    RoundTripCase{"a \"b\" c", "Dir=a \"b\" c"}, RoundTripCase{"", "Dir="}));

// A file holes make look huge: 100 GB that take 4 KB on disk.
void MakeSparse(const fs::path& path, const std::string& start, off_t size)
{
    // The text goes first; truncate then extends the file with a hole that reads as zeros.
    WriteFile(path, start);
    if (truncate(path.c_str(), size) != 0) GTEST_SKIP() << "this file system holds no file of " << size << " bytes";
}

TEST(IniFile, AHugeFileIsReadOnlyToItsFirstMebibyteAndNeverWritten)
{
    TempDir dir;
    const std::string start = "[InternetShortcut]\r\nURL=http://start/\r\n";
    // The cast comes before the shift because 100 << 30 does not fit in an int.
    MakeSparse(dir / "huge.url", start, off_t(100) << 30);
    EXPECT_EQ(GetPrivateProfileString("InternetShortcut", "URL", "about:blank", dir / "huge.url", 2048),
              "http://start/");

    // A key just past the first MiB is not seen; one just before it is.
    std::string big = "[s]\n" + std::string((1 << 20) - 20, ';') + "\nin=1\n";
    big += std::string((1 << 20) - big.size() + 10, ';') + "\nout=1\n";
    WriteFile(dir / "big.ini", big);
    TIniFile ini(dir / "big.ini");
    EXPECT_EQ(ini.ReadString("s", "in", "none"), "1");
    EXPECT_EQ(ini.ReadString("s", "out", "none"), "none");
    // Written back, everything past the first MiB would be lost.
    EXPECT_THROW(ini.WriteString("s", "k", "v"), Exception);
    EXPECT_EQ(ReadFile(dir / "big.ini"), big);
}

// A file another user keeps from us: it reads as empty, and a write of one
// key must not replace it with that key alone.
TEST(IniFile, AByteOrderMarkWithoutUtf16AfterItIsNeverWritten)
{
    TempDir dir;
    // The mark promises UTF-16, but the 7 bytes after it leave half a unit over. Reading finds no
    // key in such a file, and a write based on that view would drop the old bytes, so it has to
    // throw.
    const std::string old("\xFF\xFE[\0A\0]\0\n", 9);
    WriteFile(dir / "a.ini", old);
    try {
        TIniFile(dir / "a.ini").WriteString("A", "k", "v");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), PlatformMessages::CannotWrite(dir / "a.ini"));
    }
    EXPECT_EQ(ReadFile(dir / "a.ini"), old);
}

TEST(IniFile, AFileThatCannotBeReadIsNeverWritten)
{
    TempDir dir;
    const std::string old = "[Theme]\r\nDir=mine\r\n[Other]\r\nk=1\r\n";
    WriteFile(dir / "setting.ini", old);
    // The folder is open to anyone; the file may be written but not read.
    fs::permissions(dir.Path(), fs::perms::all);
    // The mode gives write without read, so a write that did not check its read would go through
    // and lose [Other].
    fs::permissions(dir / "setting.ini", fs::perms::owner_write | fs::perms::others_write);
    {
        // Root can read a file whatever its mode, so the test acts as another user. The block ends
        // before the last check, which has to read the file again.
        const ScopedFsUser nobody(kNobody);
        TIniFile ini(dir / "setting.ini");
        EXPECT_EQ(ini.ReadString("Theme", "Dir", "default"), "default");
        EXPECT_EQ(ErrorOf([&] { ini.WriteString("Theme", "Dir", "other"); }),
                  PlatformMessages::CannotWrite(dir / "setting.ini"));
    }
    EXPECT_EQ(ReadFile(dir / "setting.ini"), old);
}

}  // namespace
