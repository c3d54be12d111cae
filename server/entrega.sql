-- VELIX6_ENTREGA: the books the pharmacy handed to the health authority, each
-- kept exactly as it was printed ("Livros" > "Registrar entrega do livro"):
-- the PDF of its pages, its rows as text, the month, the pharmacy, who
-- registered it, from which station and when, the number of rows and the
-- PDF's SHA-256. A month registered again adds a row and keeps the earlier
-- one. The program only adds and reads rows (server/grants.sql gives the role
-- VELIX6 INSERT and SELECT, never UPDATE or DELETE).
--
-- Keep every row for two years at least: an inspection may ask for the book
-- of any month of the last two years. Nothing in the program removes a row.
--
-- Run by the server's administrator on the pharmacy database BEFORE
-- grants.sql (which grants the rights on this table when it exists); safe to
-- run again, an existing table and its rows are left as they are:
--
--   isql-fb -user SYSDBA -password <senha> -i entrega.sql <servidor>:<pasta>/dados/korvante.bd
--
-- The demo set-up (tools/demo-setup.sh) runs it on the demo's database.

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_VELIX6_ENTREGA')) THEN
    EXECUTE STATEMENT 'CREATE SEQUENCE GEN_VELIX6_ENTREGA';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VELIX6_ENTREGA')) THEN
  BEGIN
    EXECUTE STATEMENT 'CREATE TABLE VELIX6_ENTREGA (
      ID INTEGER NOT NULL PRIMARY KEY,
      CNPJ VARCHAR(14) NOT NULL,
      EXERCICIO SMALLINT NOT NULL,
      MES SMALLINT NOT NULL,
      RELATORIO VARCHAR(20) NOT NULL,
      REGISTRADO_EM TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
      USUARIO VARCHAR(60),
      ESTACAO VARCHAR(2),
      LINHAS INTEGER NOT NULL,
      SHA256 CHAR(64) NOT NULL,
      PDF BLOB SUB_TYPE 0 NOT NULL,
      TEXTO_LINHAS BLOB SUB_TYPE 0 NOT NULL)';
    EXECUTE STATEMENT 'CREATE INDEX VELIX6_ENTREGA_MES ON VELIX6_ENTREGA (CNPJ, EXERCICIO, MES)';
  END
END^
SET TERM ; ^
COMMIT;
