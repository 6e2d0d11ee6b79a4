// Keyword and print-mode look-up and the margin rules that turn the host's job record into settings.
#pragma once
#include "profile.h"
#include "records.h"

// Value of the first entry of list `list` named exactly `keyword`; -1 when none (or no keyword).
int lookup_param(const ModelProfile* profile, int list, const char* keyword);

// First print-mode row for the settings filled so far (format, media, source resolution and the
// high-speed value before any row's speed addend); null when none.
const PRINT_MODE_ROW* lookup_print_mode(const ModelProfile* profile, const char* level,
                                        const tagPRTSTRUCT3* settings);

// 0 when the row allows the halftone, 1 when not.
int check_halftone(int halftone, const PRINT_MODE_ROW* row);

int adjust_left_margin(int margin, int bin, int resolution);
int min_top_margin(int margin, int mediaSize, int bin, int resolution);

// Resolves the host's job record into job settings and the matched print-mode row; an export code.
int make_job_settings(const ModelProfile* profile, const LIBPRT_JOB_PARAM* job, tagPRTSTRUCT3* settings,
                      const PRINT_MODE_ROW** mode);

// Job status -> export code.
int map_job_status(int status);

// Default output callback: writes the bytes to the host's stream; 0 when the stream refuses them.
int stream_write(void* context, char* data, unsigned length);
