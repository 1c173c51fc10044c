#pragma once

// Company data on a Tryton server (tryton://HOST:PORT/DATABASE), as a backend of the object model beside the
// embedded store. A front end registers it once at its start; from then on the data path chooses it.
namespace tryton {

void RegisterTrytonBackend();

} // namespace tryton
