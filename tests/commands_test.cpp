// scripts/image, scripts/run and scripts/bench, as a person uses them.

#include "image/compress.h"
#include "image/link.h"
#include "image/process.h"
#include "image/wrap.h"
#include "tests/support/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <future>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string IMAGE = SOURCE_FOLDER "/scripts/image";
const std::string RUN = SOURCE_FOLDER "/scripts/run";
const std::string BENCH = SOURCE_FOLDER "/scripts/bench";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Builds the expected image in this process, by compressing, linking and wrapping. Tests compare
// it with a script's file byte for byte, so those steps must give the same bytes for the same
// kernel.
bytes image_of(byte_view kernel) {
    return wrap(link_loader(compress(kernel)).contents);
}

// The data members at the end are initialised before the constructor's body runs, so the body can
// already write their contents into the folder. Each test gets a new fixture, and so fresh files.
class commands : public testing::Test {
protected:
    commands() {
        replace_file(folder / "kernel", kernel);
        replace_file(folder / "old.elf", old_image);
        replace_file(folder / "empty", {});
        // This is an ELF file made straight from the kernel, without compressing or linking.
        replace_file(folder / "vmlinux", wrap(kernel));
        replace_file(folder / "huge", {});
        // Grows the empty file to 24,772,609 bytes, one more than the limit, without writing them
        // out here.
        fs::resize_file(folder / "huge", 0x017a0001);
        fs::create_directory(folder / "folder");
        // The link points to itself, so following it fails although the name exists.
        fs::create_symlink("loop", folder / "loop");
        fs::create_symlink("kernel", folder / "alias");
    }

    // Gives the command the temporary folder, which is why tests can use bare names such as
    // "kernel" and "old.elf".
    process_result run(const std::vector<std::string>& command) const {
        return run_process(command, folder.path());
    }

    // A set, because the iterator gives entries in no fixed order. It holds paths alone and does
    // not descend, so neither changed contents nor new files inside a subfolder show up in a
    // comparison.
    std::set<fs::path> listing() const {
        return {fs::directory_iterator(folder.path()), fs::directory_iterator()};
    }

    // Copies the source tree without its build products and history, so a run there starts with no
    // build folder. The space and the "$" in the name would break a script that used its own path
    // unquoted.
    fs::path another_checkout() const {
        fs::path checkout = folder / "another $checkout";
        fs::create_directory(checkout);
        for (const fs::path& entry : fs::directory_iterator(SOURCE_FOLDER)) {
            if (entry.filename() != "build" && entry.filename() != ".git") {
                fs::copy(entry, checkout / entry.filename(), fs::copy_options::recursive);
            }
        }
        return checkout;
    }

    // Returns the line.
    std::string expect_refused(const std::vector<std::string>& command, const std::string& why) {
        // Taken afresh on each call, so that files a test made earlier do not count as changes.
        const std::set<fs::path> before = listing();
        const process_result result = run(command);
        EXPECT_FALSE(result.succeeded) << why;
        // Only the start is compared, so a case can leave out the end of a message, such as the
        // system's reason. The count of newlines then holds the whole complaint to one line.
        EXPECT_TRUE(result.errors.starts_with("error: " + why)) << result.errors;
        EXPECT_EQ(std::ranges::count(result.errors, '\n'), 1) << result.errors;
        EXPECT_EQ(listing(), before);
        // The listing shows only names, so the contents of the input and of the old image are
        // compared separately.
        EXPECT_TRUE(read_file(folder / "kernel") == kernel);
        EXPECT_TRUE(read_file(folder / "old.elf") == old_image);
        return result.errors;
    }

    const temporary_folder folder;
    const bytes kernel = sample_data(20'000);
    const bytes old_image = noise(100);
};

} // namespace

// Each case goes through both scripts, and the two returned lines must be equal to the last byte,
// beyond the prefix that expect_refused checks. The last --ram value is 2^32 + 32, which would
// pass as 32 if it were cut to 32 bits.
TEST_F(commands, bad_input_is_refused_alike_by_both) {
    const struct {
        const char* kernel;
        const char* ram;
        const char* why;
    } cases[] = {
        {"missing", "32", "missing: cannot read: No such file"},
        {"loop", "32", "loop: cannot read"},
        {"folder", "32", "folder: is a folder"},
        {"empty", "32", "empty: the kernel is empty"},
        {"huge", "32", "huge: the kernel is 24,772,609 bytes and at most 24,772,608"},
        {"vmlinux", "32", "vmlinux: an ELF file cannot run from its first byte"},
        {"kernel", "24", "kernel: the image needs 24.1 MiB of RAM and the board has 24 MiB"},
        {"kernel", "0", "--ram: '0' is not"},
        {"kernel", "32M", "--ram: '32M' is not"},
        {"kernel", "4294967328", "--ram: '4294967328' is not"},
    };
    for (const auto& c : cases) {
        // The output is a file that exists, so a script that opened it before checking its input
        // would be caught by the comparison with old_image.
        EXPECT_EQ(expect_refused({IMAGE, c.kernel, "--ram", c.ram, "-o", "old.elf"}, c.why),
                  expect_refused({RUN, c.kernel, "--ram", c.ram}, c.why));
    }
    expect_refused({IMAGE}, "KERNEL is required");
}

TEST_F(commands, a_bad_output_is_refused) {
    // Opening a fifo for writing waits for a reader, and there is none here, so the refusal has to
    // come before such an open.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // The alias must be recognised as the kernel through its link. "missing/../kernel" would also
    // name the kernel if the text were merely tidied up, but the system looks up "missing" first
    // and fails, so it counts as unwritable instead.
    for (const auto& [output, why] : std::map<std::string, std::string>{
             {"", "-o: the file's name is empty"},
             {"kernel", "kernel: is the kernel itself"},
             {"alias", "alias: is the kernel itself"},
             {"missing/../kernel", "missing/../kernel: cannot write"},
             {"loop", "loop: cannot write"},
             {"folder", "folder: is a folder"},
             {"missing/boot.elf", "missing/boot.elf: cannot write"},
             {"empty/boot.elf", "empty/boot.elf: cannot write"},
             {"fifo", "fifo: is not a regular file"}}) {
        expect_refused({IMAGE, "kernel", "-o", output}, why);
    }
}

// Not through scripts/image: under this limit the linker's larger files would fail first.
TEST_F(commands, a_write_that_fails_part_way_keeps_the_old_image) {
    const std::set<fs::path> before = listing();
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &usual), 0);
    // Lowers only the soft limit. The hard limit stays as it was, so that the process may raise
    // the soft one again afterwards.
    const rlimit small = {.rlim_cur = 1000, .rlim_max = usual.rlim_max};

    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an error that replace_file can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const size_t size : {2000U, 200'000U}) { // within the stream's buffer, and beyond it
        EXPECT_THROW(replace_file(folder / "old.elf", bytes(size)), std::runtime_error);
    }
    // The limit and the handler belong to the whole process, so they are put back before later
    // checks and tests need to write files.
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);

    // The old contents must survive both failures, and the equal listing shows that no partial
    // file stays behind under another name.
    EXPECT_TRUE(read_file(folder / "old.elf") == old_image);
    EXPECT_EQ(listing(), before);
}

TEST_F(commands, lost_output_is_a_failure) {
    // The shell takes the argument after its command text as $0, so this starts the script with
    // its standard output closed.
    expect_refused({"sh", "-c", R"("$0" >&-)", RUN}, "standard output: cannot write");
    expect_refused({"sh", "-c", R"("$0" >&-)", BENCH}, "standard output: cannot write");
}

TEST_F(commands, bench_takes_no_arguments) {
    expect_refused({BENCH, "kernel"}, "scripts/bench takes no arguments");
}

TEST_F(commands, runs_at_once_with_awkward_paths) {
    // Spaces, both kinds of quotes and "$" would be split or expanded wherever a path reached a
    // shell or a makefile unquoted.
    const auto name = [](size_t size) { return "a \"b\" 'c' $(d) $e " + std::to_string(size); };
    std::map<size_t, std::future<process_result>> runs;
    // The runs overlap and share one checkout. Each kernel has its own size, so a run that picked
    // up another's intermediate file would give the wrong bytes.
    for (const size_t size : {1U, 1000U, 2000U, 3000U}) {
        replace_file(folder / name(size), sample_data(size));
        // The size is captured by value because the loop moves on while the task runs. The
        // reference to name stays good even if an ASSERT returns early, since futures from
        // std::async wait for their tasks when destroyed, and runs is destroyed before name.
        runs[size] = std::async(std::launch::async, [&, size] {
            return run({IMAGE, name(size), "-o", name(size) + ".elf"});
        });
    }
    for (auto& [size, pending] : runs) {
        const process_result result = pending.get();
        ASSERT_TRUE(result.succeeded) << result.errors;
        EXPECT_TRUE(contains(result.output, "Wrote " + name(size) + ".elf\n")) << result.output;
        EXPECT_TRUE(read_file(folder / (name(size) + ".elf")) == image_of(sample_data(size)));
    }
}

TEST_F(commands, another_checkout_gives_the_same_bytes) {
    const fs::path checkout = another_checkout();
    // These flags would upset a build that took them from the environment: one forbids exceptions
    // and the other asks for a library called "missing". With no -o, the image goes to the
    // checkout's own build folder.
    const process_result result = run({"env", "CXXFLAGS=-fno-exceptions", "LDFLAGS=-lmissing",
                                       checkout / "scripts/image", "kernel"});
    ASSERT_TRUE(result.succeeded) << result.errors;
    EXPECT_TRUE(read_file(checkout / "build/boot.elf") == image_of(kernel));
    EXPECT_TRUE(fs::exists(checkout / "build/loader.map"));
}

// In a checkout of its own, since other tests replace this one's map.
TEST_F(commands, a_failed_run_leaves_the_link_map) {
    const fs::path checkout = another_checkout();
    const std::string image = checkout / "scripts/image";
    const std::string map = checkout / "build/loader.map";
    expect_refused({image, "kernel", "-o", map}, map + ": is where the link map goes");

    // The map now holds a good kernel's bytes, so the next refusal must be about its path and not
    // its contents. The same bytes serve as the mark that the last check looks for.
    replace_file(map, kernel);
    expect_refused({image, map, "-o", "old.elf"}, map + ": is where the link map goes");
    // No file can be made there, but root learns that only at the write, as with a full disk.
    expect_refused({image, "kernel", "-o", "/proc/boot.elf"}, "/proc/boot.elf: cannot write");
    // Even the run that got as far as writing its output must not have put a new map here.
    EXPECT_TRUE(read_file(map) == kernel);
}

TEST_F(commands, run_shows_the_console) {
    // Without a KERNEL argument the script runs a sample kernel instead of refusing, unlike
    // scripts/image.
    const process_result sample = run({RUN});
    EXPECT_TRUE(sample.succeeded) << sample.errors;
    EXPECT_TRUE(contains(sample.output, "80060000...\n\r\n\rHello from the sample kernel!"));

    // These bytes are no program, so following them any further would fail.
    const process_result own = run({RUN, "kernel", "--ram", "512"});
    EXPECT_TRUE(own.succeeded) << own.errors;
    EXPECT_TRUE(contains(own.output, "80060000...\n\r\n\rThe kernel was entered")) << own.output;
}
