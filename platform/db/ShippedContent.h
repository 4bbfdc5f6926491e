#pragma once

#include "platform/db/SchemaFolder.h"

namespace tsln::db {

class Connection;

// Brings what the program ships and the user never enters to this build's content, read from the
// new database attached to the connection as "shipped": every view (they hold no rows, and a
// letter needs the columns of the view it is merged with), the column-type map, and the letters.
// A letter whose body is one the program shipped for it gets this build's body, view and
// required fields; a body the user changed is kept, and only its required fields are refreshed
// while it is still merged with the shipped view. A shipped letter the file lacks is added.
void refreshShippedContent(Connection& connection, const ShippedLetterBodies& shippedBodies);

} // namespace tsln::db
