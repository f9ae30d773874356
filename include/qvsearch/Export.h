#pragma once

/// @file
/// The visibility macro of the public classes and entry points.

/// The component library is built with hidden visibility: through this macro it exports its four
/// entry points (qvsearch/ClassFactory.h), the type information of the classes in
/// include/qvsearch and the functions of its SQL helpers (SqlDialect, SqliteFunctions). The host
/// and the component cast an object from one interface to another (dynamic_cast) and catch Error
/// on the other side of the library boundary; both compare type information, which must
/// therefore be one object that both sides see, not a hidden copy on each side that a C++ run
/// time may or may not match by name.
#define QVSEARCH_EXPORT __attribute__((visibility("default")))
