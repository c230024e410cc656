// The game as a process: how it behaves towards the terminal, pipes and file limits.
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace iw {
namespace {

struct Child {
    pid_t pid = -1;
    int status = 0;
};

// Starts the game with `args`; its standard error goes to `errFd` (closed here), its
// standard output to /dev/null.
Child start(std::vector<std::string> args, int errFd) {
    std::vector<std::string> all{IW_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    Child run;
    if (posix_spawn(&run.pid, IW_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
        run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(errFd);
    return run;
}

int wait(Child& run) {
    waitpid(run.pid, &run.status, 0);
    return run.status;
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::vector<std::string> shortRun = {"--headless", "--frames", "30", "--data-dir", ""};

std::vector<std::string> withData(std::vector<std::string> args, const std::string& data) {
    args.back() = data;
    return args;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(data); }
    void TearDown() override { std::filesystem::remove_all(data); }
    std::filesystem::path data = test::uniqueTempPath("iw_program_data");
};

// `ironwake ... 2>&1 | head -c 1`: the reader is gone before the game writes its log.
TEST_F(Program, AClosedPipeDoesNotKillTheGame) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    Child run = start(withData(shortRun, data), fds[1]);
    ASSERT_GT(run.pid, 0);
    int status = wait(run);
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The log file meets a file-size limit: the game says so once and runs to its end.
TEST_F(Program, AFileSizeLimitFailsTheLogWriteAndIsReported) {
    auto logFile = data / "game.log";
    int fds[2];  // a pipe, which the file-size limit does not touch
    ASSERT_EQ(pipe(fds), 0);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100;  // inherited by the child; the test's own writes stay below it
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto args = withData(shortRun, data / "settings");
    args.insert(args.end(), {"--log-file", logFile.string()});
    Child run = start(args, fds[1]);
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_GT(run.pid, 0);
    int status = wait(run);
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(fds[0]);
    size_t first = said.find("the log file cannot be written any more");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("the log file cannot be written any more", first + 1), std::string::npos);
    EXPECT_LE(std::filesystem::file_size(logFile), 100u);
}

// Without --frames or --seconds a headless run goes on until the game quits, and says so.
TEST_F(Program, AnOpenEndedHeadlessRunSaysItRunsUntilTheGameQuits) {
    auto errFile = data / "stderr.txt";
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(err, 0);
    Child run = start({"--headless", "--data-dir", (data / "settings").string()}, err);
    ASSERT_GT(run.pid, 0);
    const std::string line = "Running until the game quits";
    std::string said;
    for (int i = 0; i < 600 && said.find(line) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        said = readAll(errFile);
    }
    kill(run.pid, SIGKILL);
    wait(run);
    size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;

    int err2 = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child bounded = start(withData(shortRun, (data / "settings").string()), err2);
    wait(bounded);
    EXPECT_EQ(readAll(errFile).find(line), std::string::npos) << "a bounded run ends by itself";
}

}  // namespace
}  // namespace iw
