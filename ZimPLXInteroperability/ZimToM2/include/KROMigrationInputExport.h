/*
 * Gives the migration classes that carry the macro default symbol visibility.
 */
#ifndef KROMigrationInputExport_h
#define KROMigrationInputExport_h
#define KRO_MIGRATIONINPUT_EXPORT __attribute__((visibility("default")))
#endif
