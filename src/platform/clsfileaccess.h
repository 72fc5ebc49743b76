#pragma once
// Opening files for reading where the kind of a path matters: only regular
// files are read as projects and data files.

class wxString;

namespace Platform {

// Why a path was not opened as a regular file.
enum class FileRefusal { NotRefused, Missing, Unreadable, Folder, Fifo, Device, Socket, Other };

// Opens an existing regular file (symbolic links followed) for reading and
// returns its descriptor, which the caller owns; -1 otherwise, with the reason
// in `refusal`. A folder, FIFO, socket or device is refused before it is
// opened, so the call never blocks on one.
int OpenRegularFileForReading(const wxString& path, FileRefusal& refusal);

// "it is a folder, not a regular file", ... for messages; "" for NotRefused.
const char* DescribeFileRefusal(FileRefusal refusal);

} // namespace Platform
