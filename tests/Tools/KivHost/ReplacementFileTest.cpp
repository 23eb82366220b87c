#include "Tools/KivHost/ReplacementFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/KivAssertions.h"
#include "Tools/KivHost/HostError.h"

namespace
{

using KivHost::ReplacementFile;

// Expects `fn()` to throw HostError with exactly `line`; the three ways to fail apart.
template <typename Fn>
void ExpectHostError(Fn&& fn, const std::string& line, const char* file = __builtin_FILE(),
                     int at = __builtin_LINE())
{
    try
    {
        fn();
    }
    catch (const KivHost::HostError& e)
    {
        if (e.what() != line)
            ADD_FAILURE_AT(file, at)
                << "threw another message: \"" << e.what() << "\"\n  expected: \"" << line << "\"";
        // Without this return, a matching exception would fall through to the failure for no
        // exception at all.
        return;
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE_AT(file, at) << "threw another type: " << KivTest::TypeName(e) << ": "
                                 << e.what();
        return;
    }
    ADD_FAILURE_AT(file, at) << "threw nothing; expected \"" << line << "\"";
}

// Files in a folder of their own, removed after each test.
class ReplacementFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the pattern must be a writable string, and it
        // holds the real name only after the call.
        std::string pattern = ::testing::TempDir() + "kiv-replacement-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    static void Write(const std::string& path, const std::string& content)
    {
        // The temporary stream is closed at the end of this statement, so the content is written
        // out before a caller goes on to Commit.
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Replaces `target` with `content` as a command does.
    static void Replace(const std::string& target, const std::string& content)
    {
        ReplacementFile file(target);
        Write(file.GetWritePath(), content);
        file.Commit();
    }

    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_folder),
                                                      std::filesystem::directory_iterator()));
    }

    std::filesystem::path m_folder;
};

TEST_F(ReplacementFileTest, KeepsTheOwnerGroupAndModeOfTheReplacedFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    // The set-user-ID and set-group-ID bits, which a change of owner clears, are kept too.
    for (const mode_t mode : {mode_t{0640}, mode_t{06755}})
    {
        SCOPED_TRACE(mode);
        const std::string target = Path("out.nex");
        Write(target, "old");
        ASSERT_EQ(::chown(target.c_str(), 65534, 65533), 0);
        // The mode is set after the owner, as the chown above would clear the set-user-ID and
        // set-group-ID bits of 06755.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        Replace(target, "new");
        struct stat info;
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65533u);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(Read(target), "new");
    }
}

TEST_F(ReplacementFileTest, RefusesAFileWithOtherHardLinks)
{
    const std::string target = Path("out.nex");
    Write(target, "old");
    ASSERT_EQ(::link(target.c_str(), Path("other name.nex").c_str()), 0);
    ASSERT_EQ(::symlink("out.nex", Path("link.nex").c_str()), 0);
    // Through a symbolic link, it is the file that the link points to that counts.
    for (const std::string& name : {target, Path("link.nex")})
    {
        SCOPED_TRACE(name);
        // Constructing is enough to be refused; nothing is written or committed here.
        ExpectHostError([&] { ReplacementFile file(name); },
                        "kivhost: cannot replace " + name +
                            ": it has 2 hard links, which a new file in its place would split");
    }
    EXPECT_EQ(Read(Path("other name.nex")), "old");
    // The three entries are the file, its hard link and the symbolic link, so the refusals left no
    // extra file behind.
    EXPECT_EQ(FilesInFolder(), 3u);
    // Once the file has only one name, it is replaced.
    ASSERT_EQ(::unlink(Path("other name.nex").c_str()), 0);
    Replace(target, "new");
    EXPECT_EQ(Read(target), "new");
}

using Handler = void (*)(int);

Handler HandlerOf(int signal)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// While its temporary file exists, a signal that ends the program removes the file first, and a
// write past the file size limit fails with EFBIG where SIGXFSZ would end the program unreported.
// Once the file is renamed or removed, the program's own dispositions are back: a later write
// past the limit (a report to a log that is too large) ends it as it would without one.
TEST_F(ReplacementFileTest, GivesTheSignalsBackOnceItsTemporaryFileIsGone)
{
    const int signals[] = {SIGTERM, SIGHUP, SIGXFSZ};
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    struct sigaction saved[std::size(signals)];
    for (std::size_t i = 0; i < std::size(signals); ++i)
        ASSERT_EQ(::sigaction(signals[i], &defaults, &saved[i]), 0);
    for (const bool commit : {true, false})
    {
        SCOPED_TRACE(commit ? "committed" : "removed");
        {
            ReplacementFile file(Path("out.nex"));
            EXPECT_EQ(HandlerOf(SIGXFSZ), SIG_IGN);
            EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
            EXPECT_NE(HandlerOf(SIGHUP), SIG_DFL);
            if (commit)
            {
                file.Commit();
                for (const int signal : signals)
                    EXPECT_EQ(HandlerOf(signal), SIG_DFL) << "signal " << signal;
            }
        }
        for (const int signal : signals)
            EXPECT_EQ(HandlerOf(signal), SIG_DFL) << "signal " << signal;
    }
    for (std::size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &saved[i], nullptr);
}

} // namespace
