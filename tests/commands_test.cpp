// scripts/image and scripts/run, as a person uses them.

#include "image/compress.h"
#include "image/link.h"
#include "image/process.h"
#include "image/wrap.h"
#include "tests/support/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string IMAGE = SOURCE_FOLDER "/scripts/image";
const std::string RUN = SOURCE_FOLDER "/scripts/run";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bytes image_of(byte_view kernel) {
    return wrap(link_loader(compress(kernel)).contents);
}

class commands : public testing::Test {
protected:
    commands() {
        replace_file(folder / "kernel", kernel);
        replace_file(folder / "old.elf", old_image);
        replace_file(folder / "empty", {});
        replace_file(folder / "vmlinux", wrap(kernel));
        replace_file(folder / "huge", {});
        fs::resize_file(folder / "huge", 0x017a0001);
        fs::create_directory(folder / "folder");
        fs::create_symlink("loop", folder / "loop");
        fs::create_symlink("kernel", folder / "alias");
    }

    process_result run(const std::vector<std::string>& command) const {
        return run_process(command, folder.path());
    }

    std::set<fs::path> listing() const {
        return {fs::directory_iterator(folder.path()), fs::directory_iterator()};
    }

    // Returns the line.
    std::string expect_refused(const std::vector<std::string>& command, const std::string& why) {
        const std::set<fs::path> before = listing();
        const process_result result = run(command);
        EXPECT_FALSE(result.succeeded) << why;
        EXPECT_TRUE(result.errors.starts_with("error: " + why)) << result.errors;
        EXPECT_EQ(std::ranges::count(result.errors, '\n'), 1) << result.errors;
        EXPECT_EQ(listing(), before);
        EXPECT_TRUE(read_file(folder / "kernel") == kernel);
        EXPECT_TRUE(read_file(folder / "old.elf") == old_image);
        return result.errors;
    }

    const temporary_folder folder;
    const bytes kernel = sample_data(20'000);
    const bytes old_image = noise(100);
};

} // namespace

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
        EXPECT_EQ(expect_refused({IMAGE, c.kernel, "--ram", c.ram, "-o", "old.elf"}, c.why),
                  expect_refused({RUN, c.kernel, "--ram", c.ram}, c.why));
    }
    expect_refused({IMAGE}, "KERNEL is required");
}

TEST_F(commands, a_bad_output_is_refused) {
    for (const auto& [output, why] : std::map<std::string, std::string>{
             {"kernel", "kernel: is the kernel itself"},
             {"alias", "alias: is the kernel itself"},
             {"missing/../kernel", "missing/../kernel: cannot write"},
             {"loop", "loop: cannot write"},
             {"folder", "folder: is a folder"},
             {"missing/boot.elf", "missing/boot.elf: cannot write"},
             {"empty/boot.elf", "empty/boot.elf: cannot write"},
             {"/dev/null", "/dev/null: is not a regular file"}}) {
        expect_refused({IMAGE, "kernel", "-o", output}, why);
    }
}

TEST_F(commands, runs_at_once_with_awkward_paths) {
    const auto name = [](size_t size) { return "a \"b\" 'c' $(d) $e " + std::to_string(size); };
    std::map<size_t, std::future<process_result>> runs;
    for (const size_t size : {1U, 1000U, 2000U, 3000U}) {
        replace_file(folder / name(size), sample_data(size));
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
    const fs::path checkout = folder / "another $checkout";
    fs::create_directory(checkout);
    for (const fs::path& entry : fs::directory_iterator(SOURCE_FOLDER)) {
        if (entry.filename() != "build" && entry.filename() != ".git") {
            fs::copy(entry, checkout / entry.filename(), fs::copy_options::recursive);
        }
    }
    const process_result result = run({checkout / "scripts/image", "kernel"});
    ASSERT_TRUE(result.succeeded) << result.errors;
    EXPECT_TRUE(read_file(checkout / "build/boot.elf") == image_of(kernel));
    EXPECT_TRUE(fs::exists(checkout / "build/loader.map"));
}

TEST_F(commands, run_shows_the_console) {
    const process_result sample = run({RUN});
    EXPECT_TRUE(sample.succeeded) << sample.errors;
    EXPECT_TRUE(contains(sample.output, "80060000...\n\r\n\rHello from the sample kernel!"));

    // These bytes are no program, so following them any further would fail.
    const process_result own = run({RUN, "kernel", "--ram", "512"});
    EXPECT_TRUE(own.succeeded) << own.errors;
    EXPECT_TRUE(contains(own.output, "80060000...\n\r\n\rThe kernel was entered")) << own.output;
}
