// `brannock save export` and `brannock save import`: a save carried through a file comes back bit for bit,
// and a file that is not a sound save changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/SaveTransfer.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/PrefsArchive.h"
#include "engine/StoreBackup.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Checks that a save written out as JSON and read back is the same save, and that a failed export
// or import leaves the data directory as it was. Most tests call the export and import functions
// in process with string streams; the last drives the built binary through a shell pipe. Sameness
// is judged by the store's digest, and "nothing changed" by comparing the bytes of the whole
// directory before and after. Stores are filled in inner scopes, so each is saved and closed
// before a transfer opens the same directory.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under the folder with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    // Keyed by path relative to the folder, so two snapshots compare equal only if the same files
    // exist with the same bytes. Going down into subfolders makes a new backup show up too; an
    // empty folder leaves no entry.
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file()) files[fs::relative(item.path(), dir).string()] = ReadBytes(item.path());
    return files;
}

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome Export(const fs::path& dataDir, const std::string& file) {
    std::ostringstream out, err;
    // The call must finish before the streams are read, so the code is kept in a variable first
    // and the outcome is built from it afterwards.
    int code = app::ExportSave(dataDir, file, out, err);
    return {code, out.str(), err.str()};
}

// `input` stands in for standard input and matters when `file` is "-"; for a named file the
// default empty text will do.
Outcome Import(const fs::path& dataDir, const std::string& file, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = app::ImportSave(dataDir, file, in, out, err);
    return {code, out.str(), err.str()};
}

// A save with every kind of value the store can hold, the awkward ones included.
void FillAwkwardSave(engine::PlayerPrefs& prefs) {
    prefs.SetInt("min", std::numeric_limits<int32_t>::min());
    prefs.SetInt("max", std::numeric_limits<int32_t>::max());
    prefs.SetInt("TotalDiamonds", 25);
    // Values that a careless trip through decimal text would change: 0.1 has no exact binary form,
    // -0 loses its sign if compared by value, denormals can flush to zero, and infinities have no
    // JSON number. 16777217 is 2^24 + 1, which a float already rounds to 16777216.
    const float floats[] = {11.4f,
                            0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            16777217.0f,
                            1e-40f};
    for (size_t i = 0; i < std::size(floats); ++i) prefs.SetFloat("float" + std::to_string(i), floats[i]);
    // And floats of every exponent: any bit pattern that is a number.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        // `std::mt19937` may return a type wider than 32 bits, and `bit_cast` needs equal sizes,
        // hence the cast. The fixed seed gives the same values on every run. NaN patterns are
        // skipped because the store keeps a single NaN, so their other bits would not survive.
        float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isnan(value)) prefs.SetFloat("random" + std::to_string(i), value);
    }
    prefs.SetString("TotalMoney", "{\"value\":1.2345678901234567,\"moneyPrefix\":5}");
    prefs.SetString("DefaultMoney__", "{\"value\":0,\"moneyPrefix\":0}");
    prefs.SetString("empty", "");
    // The explicit length keeps the zero byte and what follows; built from the literal alone, the
    // string would end after "a".
    prefs.SetString("nul", std::string("a\0b", 3));
    prefs.SetString("escapes", "\"quoted\" \\ back\tslash\nnew line \x01 control 木工 🪵");
    prefs.SetString("", "the empty key");
    prefs.SetString("island", std::string(100000, 'x'));
}

TEST(SaveTransferTest, ExportThenImportRoundTripsEveryKeyBitForBit) {
    testutil::TempDir from("transfer-from"), to("transfer-to");
    {
        auto prefs = engine::PlayerPrefs::Open(from.path());
        FillAwkwardSave(*prefs);
        // An old save may hold a NaN: it travels as the one NaN the store keeps.
        prefs->SetFloat("nan", -std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(prefs->Save());
    }
    {
        auto prefs = engine::PlayerPrefs::Open(to.path());
        // The target starts with one key the source lacks and one they share with another value.
        // An import that merged would leave `stale` behind, so its absence later proves that the
        // whole save is replaced.
        prefs->SetInt("stale", 1);
        prefs->SetInt("max", 3);
        ASSERT_TRUE(prefs->Save());
    }
    // Opened without taking a backup, so reading the source for comparison adds nothing to its
    // directory.
    auto source = engine::PlayerPrefs::Open(from.path(), engine::PlayerPrefs::Backup::Skip);
    ASSERT_TRUE(std::isnan(source->GetFloat("nan")));
    const fs::path file = from / "save.json";

    const Outcome exported = Export(from.path(), file.string());
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const Outcome imported = Import(to.path(), file.string());
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_THAT(imported.out,
                ::testing::StartsWith("imported " + std::to_string(source->Entries().size()) + " keys from " +
                                      file.string() + "; the save before is kept in " +
                                      engine::BackupFolder(to.path()).string()));

    auto copy = engine::PlayerPrefs::Open(to.path(), engine::PlayerPrefs::Backup::Skip);
    // One comparison stands for the 2000 random floats and all the awkward values, since the
    // digest changes with any key, type or bit.
    EXPECT_EQ(copy->Digest(), source->Digest()) << "every key, type and bit";
    EXPECT_FALSE(copy->HasKey("stale"));
    EXPECT_EQ(copy->GetString("island").size(), 100000u);
    // The save that was there is in the newest backup.
    auto before = engine::ListBackups(engine::BackupFolder(to.path()));
    ASSERT_FALSE(before.empty());
    // The backup's raw bytes are searched. The source has no key of this name, so finding it shows
    // that the backup was taken before the import replaced the save.
    EXPECT_NE(ReadBytes(before.front()).find("stale"), std::string::npos);

    // Through standard output and input, the same text and the same save.
    const Outcome piped = Export(to.path(), "-");
    ASSERT_EQ(piped.code, 0) << piped.err;
    const std::string keysOf = "\"keys\": [";
    const std::string fileText = ReadBytes(file);
    // Compared from the key list on, because the header before it holds the export time, which
    // differs between the two exports.
    EXPECT_EQ(piped.out.substr(piped.out.find(keysOf)), fileText.substr(fileText.find(keysOf)));
    // The float nearest 11.4 is really about 11.3999996. Writing "11.4" is enough, since reading
    // it back as a float gives the same bits.
    EXPECT_NE(fileText.find("{\"key\": \"float0\", \"type\": \"float\", \"value\": 11.4}"), std::string::npos)
        << "floats are written in their shortest digits";
    EXPECT_NE(fileText.find("\"value\": \"-inf\""), std::string::npos);
    // Stored with the sign bit set, yet written as plain "nan": the sign is not carried.
    EXPECT_NE(fileText.find("{\"key\": \"nan\", \"type\": \"float\", \"value\": \"nan\"}"),
              std::string::npos);
    testutil::TempDir third("transfer-third");
    // A directory with no store yet takes the other ending of the message, with no backup to name.
    const Outcome fromInput = Import(third.path(), "-", piped.out);
    ASSERT_EQ(fromInput.code, 0) << fromInput.err;
    EXPECT_THAT(fromInput.out, ::testing::EndsWith("from stdin; there was no save before\n"));
    EXPECT_EQ(engine::PlayerPrefs::Open(third.path())->Digest(), source->Digest());

    const engine::PrefsArchive archive = engine::ReadPrefsArchive(fileText);
    EXPECT_EQ(archive.gameVersion, BRANNOCK_VERSION);
    EXPECT_EQ(archive.exportedAt.offsetMinutes, 0) << "written in UTC";
}

// One malformed file and the exact complaint expected for it. `name` also becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct BadFile {
    const char* name;
    std::string text;
    const char* message;  // what follows "brannock: <file>: "
};

// GoogleTest finds this by argument lookup and prints the short name in place of a dump of the
// struct's bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

// A sound file around one entry.
std::string WithKeys(const std::string& keys) {
    // The header is sound, so whatever complaint follows can only come from the entries passed in.
    return R"({"formatVersion": 1, "gameVersion": "0.1.0", "exportedAt": "2026-12-22T10:00:00.0000000+00:00",)"
           R"( "keys": [)" +
           keys + "]}";
}

// Several files have more than one fault, which pins the order of the checks. `LaterVersion` also
// has a wrong `keys` and lacks other members, yet only the version is reported; `UnknownMember`
// also lacks `exportedAt`, yet the unknown name comes first. `CutShort` ends inside its first
// entry after 120 bytes, so the error is at byte 121. 3.5e38 fits a double but not a float and is
// refused at its key, while 1e309 fits neither and fails as the text is parsed.
const BadFile kBadFiles[] = {
    {"Empty", "", "top: not JSON (at byte 1)"},
    {"CutShort", WithKeys(R"({"key": "a", "type": "int", "value": 1})").substr(0, 120),
     "top: not JSON (at byte 121)"},
    {"NotAnObject", "[1, 2]", "top: expects an object, not array"},
    {"NoVersion", R"({"keys": []})", "top: missing \"formatVersion\""},
    {"LaterVersion", R"({"formatVersion": 2, "keys": {}})",
     "formatVersion: version 2 is not known (this game reads version 1)"},
    {"VersionAsText", R"({"formatVersion": "1"})", "formatVersion: expects a whole number, not \"1\""},
    {"UnknownMember", R"({"formatVersion": 1, "gameVersion": "0.1.0", "keys": [], "player": "me"})",
     "top: unknown member \"player\" (formatVersion, gameVersion, exportedAt or keys)"},
    {"NoTime", R"({"formatVersion": 1, "gameVersion": "0.1.0", "keys": []})", "top: missing \"exportedAt\""},
    {"BadTime", R"({"formatVersion": 1, "gameVersion": "0.1.0", "exportedAt": "yesterday", "keys": []})",
     "exportedAt: expects a date and time such as 2026-12-22T10:00:00.0000000+00:00, not \"yesterday\""},
    {"KeysNotAList",
     R"({"formatVersion": 1, "gameVersion": "", "exportedAt": "2026-12-22T10:00:00Z", "keys": {}})",
     "keys: expects an array, not object"},
    {"EntryNotAnObject", WithKeys("3"), "keys[0]: expects an object, not number"},
    {"EntryMemberUnknown", WithKeys(R"({"key": "a", "type": "int", "value": 1, "note": 2})"),
     "keys[0]: unknown member \"note\" (key, type or value)"},
    {"EntryWithoutValue", WithKeys(R"({"key": "a", "type": "int"})"), "keys[0] \"a\": missing \"value\""},
    {"KeyNotText", WithKeys(R"({"key": 5, "type": "int", "value": 1})"),
     "keys[0].key: expects a text, not number"},
    {"UnknownType", WithKeys(R"({"key": "a", "type": "bool", "value": true})"),
     "keys[0] \"a\".type: unknown type \"bool\" (int, float or string)"},
    {"IntBeyond32Bits", WithKeys(R"({"key": "a", "type": "int", "value": 2147483648})"),
     "keys[0] \"a\".value: expects a whole number from -2147483648 to 2147483647, not 2147483648"},
    {"IntWithFraction", WithKeys(R"({"key": "a", "type": "int", "value": 1.5})"),
     "keys[0] \"a\".value: expects a whole number from -2147483648 to 2147483647, not 1.5"},
    {"FloatAsWord", WithKeys(R"({"key": "a", "type": "float", "value": "fast"})"),
     "keys[0] \"a\".value: expects a number, \"inf\", \"-inf\" or \"nan\", not \"fast\""},
    {"FloatNull", WithKeys(R"({"key": "a", "type": "float", "value": null})"),
     "keys[0] \"a\".value: expects a number, not null"},
    {"FloatBeyondItsRange", WithKeys(R"({"key": "a", "type": "float", "value": 3.5e38})"),
     "keys[0] \"a\".value: 3.5e+38 is beyond the range of a float"},
    {"NumberBeyondADouble", WithKeys(R"({"key": "a", "type": "float", "value": 1e309})"),
     "top: not JSON (a number beyond the range of a double)"},
    {"TextAsNumber", WithKeys(R"({"key": "a", "type": "string", "value": 5})"),
     "keys[0] \"a\".value: expects a text, not number"},
    {"KeyTwice",
     WithKeys(R"({"key": "a", "type": "int", "value": 1}, {"key": "b", "type": "int", "value": 1},)"
              R"({"key": "a", "type": "int", "value": 2})"),
     "keys[2] \"a\": appears twice (first at keys[0])"},
    {"MoneyNotAnAmount",
     WithKeys(R"({"key": "a", "type": "int", "value": 1},)"
              R"({"key": "TotalMoney", "type": "string", "value": "12"})"),
     "keys[1] \"TotalMoney\".value: not a money amount such as {\"value\":1.5,\"moneyPrefix\":1}"},
    {"MoneyAsInt", WithKeys(R"({"key": "EmployeeCurrentEarningAmount", "type": "int", "value": 12})"),
     "keys[0] \"EmployeeCurrentEarningAmount\".type: a money amount is stored as a string, not as int"},
};

class BadImportTest : public ::testing::TestWithParam<BadFile> {};

// Runs once for each entry of `kBadFiles`, against a directory that already holds a save worth
// losing.
TEST_P(BadImportTest, ExitsWithTwoAndOneLineAndChangesNothing) {
    testutil::TempDir dir("transfer-bad");
    {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        prefs->SetInt("level", 12);
        prefs->SetString("TotalMoney", "{\"value\":3,\"moneyPrefix\":1}");
        ASSERT_TRUE(prefs->Save());
    }
    const fs::path file = dir / "bad.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // snapshot. It lies inside the data directory and is therefore part of both snapshots.
    std::ofstream(file, std::ios::binary) << GetParam().text;
    const auto before = Tree(dir.path());

    const Outcome run = Import(dir.path(), file.string());
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "brannock: " + file.string() + ": " + GetParam().message + "\n");
    EXPECT_EQ(run.out, "");
    // Compared inside `EXPECT_TRUE`, so a failure prints the short message and not the bytes of
    // every file.
    EXPECT_TRUE(Tree(dir.path()) == before) << "no backup, no write, nothing moved";
}

INSTANTIATE_TEST_SUITE_P(SaveTransfer, BadImportTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveTransferTest, FailuresToReadOrWriteSayWhyAndLeaveTheSave) {
    testutil::TempDir dir("transfer-fail");
    {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        prefs->SetInt("level", 12);
        ASSERT_TRUE(prefs->Save());
    }
    // Taken once and compared after both failures below, so neither the missing input nor the
    // unwritable output may touch the directory.
    const auto before = Tree(dir.path());

    const Outcome missing = Import(dir.path(), (dir / "missing.json").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err,
              "brannock: cannot read " + (dir / "missing.json").string() + ": No such file or directory\n");

    const Outcome unwritable = Export(dir.path(), (dir / "no" / "such" / "folder.json").string());
    // Exports fail with 1 throughout this test, while an import that cannot read its file gives 2,
    // the same code as for a malformed one.
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_THAT(unwritable.err, ::testing::StartsWith("brannock: cannot write " + (dir / "no").string()));
    EXPECT_TRUE(Tree(dir.path()) == before);

    // A text the JSON form cannot carry is refused by name rather than changed on the way.
    {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The store accepts and saves them,
        // so the refusal has to come from the export.
        prefs->SetString("broken", "\xff\xfe not UTF-8");
        ASSERT_TRUE(prefs->Save());
    }
    const Outcome notUtf8 = Export(dir.path(), "-");
    EXPECT_EQ(notUtf8.code, 1);
    // Nothing at all is printed, so whoever reads the pipe never gets half a save.
    EXPECT_EQ(notUtf8.out, "");
    EXPECT_EQ(notUtf8.err,
              "brannock: cannot export the save: key \"broken\": a key or a text that is not UTF-8 cannot be "
              "written\n");

    // A save that another program holds locked cannot be read now: nothing comes out of it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &holder), SQLITE_OK);
    // In WAL mode `BEGIN EXCLUSIVE` alone still lets other connections read; the exclusive locking
    // mode shuts them out as well. The lock lasts until `holder` is closed, so the export has to
    // run before that.
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    ::testing::internal::CaptureStderr();
    const Outcome locked = Export(dir.path(), (dir / "locked.json").string());
    ::testing::internal::GetCapturedStderr();
    sqlite3_close(holder);
    EXPECT_EQ(locked.code, 1);
    EXPECT_EQ(locked.err,
              "brannock: the save in " + dir.path().string() + " cannot be read now; nothing exported\n");
    // The output file must not be created, even empty, when the save could not be read.
    EXPECT_FALSE(fs::exists(dir / "locked.json"));
}

// Runs a shell command line with brannock as `brannock`; stderr is folded into the output.
Outcome Shell(const std::string& line) {
    // The function passes its arguments on unchanged through "$@", so lines can say `brannock`
    // wherever the binary lies. In a pipeline the trailing `2>&1` applies to the last command
    // only, and the exit code is that command's as well: for export into import, the import's.
    const testutil::ShellResult run =
        testutil::RunShell("brannock() { " + std::string(BRANNOCK_BINARY) + " \"$@\"; }; " + line + " 2>&1");
    return {run.code, run.out, ""};
}

TEST(SaveTransferCliTest, CarriesASaveThroughAPipeWithTheCommonOptionsOnEitherSide) {
    testutil::TempDir from("transfer-cli-from"), to("transfer-cli-to");
    {
        auto prefs = engine::PlayerPrefs::Open(from.path());
        prefs->SetInt("CurrentLevel", 7);
        prefs->SetFloat("LevelFillBarProgress", 0.3f);
        prefs->SetString("TotalMoney", "{\"value\":12.5,\"moneyPrefix\":1}");
        ASSERT_TRUE(prefs->Save());
    }
    const std::string source = from.path().string(), target = to.path().string();
    // A listing takes no backup.
    ASSERT_EQ(Shell("brannock prefs --data-dir " + source).code, 0);
    // The store was first created by the open above, when there was nothing to back up, so a
    // backup folder here could only come from the listing.
    EXPECT_FALSE(fs::exists(engine::BackupFolder(from.path())));

    // The data directory is given before the subcommand on one side and after it on the other, so
    // both positions are tried in one run.
    const Outcome piped = Shell("brannock --data-dir " + source +
                                " save export - | brannock save import - --data-dir " + target);
    EXPECT_EQ(piped.code, 0) << piped.out;
    EXPECT_EQ(piped.out, "imported 3 keys from stdin; there was no save before\n");
    // The source is opened with `Skip` because the next check requires that it has no backup
    // folder; this comparison must not create one itself.
    EXPECT_EQ(engine::PlayerPrefs::Open(to.path())->Digest(),
              engine::PlayerPrefs::Open(from.path(), engine::PlayerPrefs::Backup::Skip)->Digest());
    EXPECT_FALSE(fs::exists(engine::BackupFolder(from.path()))) << "an export takes no backup";

    // Through standard input the complaint names "stdin" where a path would stand. The text has no
    // other members, and the version is again the only thing reported.
    const Outcome bad = Shell("echo '{\"formatVersion\": 3}' | brannock save import - --data-dir " + target);
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out,
              "brannock: stdin: formatVersion: version 3 is not known (this game reads version 1)\n");
    // `export` without a file is a usage error: exit code 2 and one line showing both accepted
    // forms.
    const Outcome wrong = Shell("brannock save export --data-dir " + target);
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.out, "brannock: save takes `export FILE` or `import FILE`\n");
}

}  // namespace
