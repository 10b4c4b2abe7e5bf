#pragma once

// The service tests' helpers over the shared school (tests/support/school_fixture.h).

#include "school_fixture.h"
#include "services/providers/providers.h"

#include <QTest>
#include <exception>
#include <optional>

namespace servicestest {

using namespace Qt::StringLiterals;
using testsupport::await;
using testsupport::clientFor;
using testsupport::FixtureSchool;

using testsupport::idsOf;
using testsupport::sorted;

} // namespace servicestest
