-- The role VELIX6 on a station's interface database (interfacNN/korvante.bd):
-- exactly the rights the program's commands use. Run by the server's
-- administrator, once per station (safe to run twice):
--
--   isql-fb -user SYSDBA -password <senha> -i grants-interface.sql <servidor>:<pasta>/interfac01/korvante.bd
--
-- and grant the role to the program's account in the same database:
--
--   GRANT VELIX6 TO USER velixop;
--
-- (the account and the pharmacy database's rights: grants.sql).
--
-- What each right is for:
--   SELECT, INSERT on PERIODO       "Preparar Livro" stores the book's month in
--                                   the station's PERIODO row (a new row when
--                                   there is none)
--   UPDATE PERIODO (DATAINICIAL,    the month's first and last day
--     DATAFINAL)

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'VELIX6')) THEN
    EXECUTE STATEMENT 'CREATE ROLE VELIX6';
END^
SET TERM ; ^
COMMIT;

REVOKE ALL ON ALL FROM ROLE VELIX6;
COMMIT;

GRANT SELECT, INSERT ON PERIODO TO ROLE VELIX6;
GRANT UPDATE (DATAINICIAL, DATAFINAL) ON PERIODO TO ROLE VELIX6;
COMMIT;
