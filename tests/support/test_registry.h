#pragma once

// Lets several QtTest classes share one executable: each test file registers its
// class with PIMBROOK_TEST_CLASS and test_main.cpp runs every registered class.
//
// Command line: `<exe> [ClassName] [QtTest options…]` runs one class only,
// e.g. `test_state ProviderContainerTest -v2` or `test_state ProviderContainerTest readDependency`.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

struct TestClassEntry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> create;
};

std::vector<TestClassEntry>& testClasses();

struct TestClassRegistrar {
    TestClassRegistrar(const char* name, std::function<std::unique_ptr<QObject>()> create) {
        testClasses().push_back({name, std::move(create)});
    }
};

} // namespace testsupport

#define PIMBROOK_TEST_CLASS(Class)                                                                           \
    static const ::testsupport::TestClassRegistrar pimbrookTestRegistrar_##Class{                            \
        #Class, [] { return std::unique_ptr<QObject>(new Class); }};
