# cmake -DIN=<file> -DOUT=<file.gz> -P gzip_file.cmake: one file gzip-compressed, for the payload.
file(ARCHIVE_CREATE OUTPUT ${OUT} PATHS ${IN} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
